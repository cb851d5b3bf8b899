/*
 * Turns one record of a group record file into the hidden links after a word element and the
 * visible anchor that such links aim at. The caller reads the record, finds the word's last
 * occurrence on the page and passes both in; the lines then go to the page in a fixed order.
 */
#include "reference/pages/link_group.h"

#include "pages/navigation.h"
#include "reference/pages/page_lines.h"
#include "run/strings.h"

namespace docbase::reference {

GroupRecord read_group_record(RecordReader& file) {
  // The fields are taken by position, so this order must stay that of the file.
  auto f = file.read_record(7);
  return GroupRecord{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]),
                     std::move(f[4]), std::move(f[5]), std::move(f[6])};
}

void write_link_group(RunContext& ctx, TextWriter& page, const GroupRecord& record,
                      std::int64_t group, std::int64_t last_on_page) {
  if (!link_group_wanted(ctx, record.word)) return;
  const std::string g = to_text(group);
  const std::string& id = record.word_id;
  const std::string& n = record.occurrence;
  // A later occurrence on the page: the link leads to it; otherwise it
  // points to the occurrence's own anchor and has no text.
  const std::int64_t number = nearest_integer(n);
  // With last_on_page 6, occurrence 4 links to 5, while 6 points to itself. A last_on_page of 0
  // also gives no later link.
  const bool later = number < last_on_page;
  page.write_line(pieces({"<span hidden id=\"", id, "\">"}));
  page.write_line(pieces({"(", n, ")(<a href=\"#", id, "_", to_text(later ? number + 1 : number),
                          "\">", later ? "&gt;</a>," : "</a>"}));
  page.write_line(pieces({"<a href=\"i_", g, ".htm#", id, "\">i</a>,"}));
  page.write_line(pieces({"<a href=\"s_", g, ".htm#", id, "_", n, "\">s</a>,"}));
  if (record.next_page.empty()) {
    page.write_line("<a href=\"files_list.htm\">c)</a></span>");
  } else {
    write_lines(page, {"<a href=\"files_list.htm\">c</a>,",
                       pieces({"<a href=\"", record.next_page, "#", id, "\">&gt;&gt;)</a></span>"})});
  }
  // The anchor keeps the occurrence text as it stands, while the link above uses the converted
  // number; they meet when the text is a plain whole number.
  page.write_line(pieces({"<span id=\"", id, "_", n, "\"></span>"}));
}

}  // namespace docbase::reference
