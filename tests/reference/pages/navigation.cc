/*
 * Finds the pages before and after a page in the sorted page list and writes them as a navigation
 * block; separately, writes the hidden links after a word element. The list is read once, each
 * page is looked up in it, and the result goes to the block writer, which takes an empty name to
 * mean no link.
 */
#include "reference/pages/navigation.h"

#include "run/strings.h"

namespace docbase::reference {

SortedPageList read_sorted_page_list(FileSystem& fs) {
  SortedPageList list;
  TextReader reader(fs, "group_page_all_sort.txt");
  while (!reader.at_end()) {
    list.lines.push_back(lower(reader.read_line()));
    // emplace keeps the index already stored, so a line that occurs twice is found at its first
    // place. The index is taken after push_back, hence the minus one.
    list.first_line.emplace(list.lines.back(), list.lines.size() - 1);
  }
  return list;
}

PageNeighbours neighbour_lookup(const SortedPageList& list, std::string_view page) {
  PageNeighbours neighbours;
  // The list was lowered on reading, so the name must be lowered too or mixed-case names would be
  // missed.
  const auto hit = list.first_line.find(lower(page));
  if (hit == list.first_line.end()) return neighbours;
  const std::size_t at = hit->second;
  // Both ends need their guard: at is unsigned, so at - 1 would wrap on the first line, and at + 1
  // would run past the last.
  if (at > 0) neighbours.before = list.lines[at - 1];
  if (at + 1 < list.lines.size()) neighbours.next = list.lines[at + 1];
  return neighbours;
}

void write_navigation_block(TextWriter& page, const PageNeighbours& neighbours,
                            NavigationVariant variant) {
  page.write_line("<br>");
  if (!neighbours.before.empty()) {
    page.write_line("<a href=\"" + neighbours.before + "\"> Before </a> ");
  }
  if (!neighbours.next.empty()) {
    // The closing variant has no blank after the Next link; the Before link has one in all
    // variants.
    page.write_line("<a href=\"" + neighbours.next + "\"> Next </a>" +
                    (variant == NavigationVariant::closing ? "" : " "));
  }
  page.write_line("<a href=\"files_list.htm\"> Content </a><br>");
}

bool link_group_wanted(const RunContext& ctx, const GroupRecord& record) {
  return ctx.find_word && record.word != "Pages_list";
}

void write_link_group(RunContext& ctx, TextWriter& page, const GroupRecord& record,
                      std::int64_t group, std::int64_t last_on_page) {
  if (!link_group_wanted(ctx, record)) return;
  const std::string g = to_text(group);
  const std::string& id = record.word_id;
  const std::int64_t n = text_to_integer(record.occurrence);
  // Occurrence 2 with a last one of 3 links to 3; occurrence 3 links to itself without text, as
  // does any number above the last.
  const bool later_on_page = n < last_on_page;

  page.write_line("<span hidden id=\"" + id + "\">");
  page.write_line("(" + record.occurrence + ")(<a href=\"#" + id + "_" +
                  to_text(later_on_page ? n + 1 : n) + "\">" +
                  (later_on_page ? "&gt;</a>," : "</a>"));
  page.write_line("<a href=\"i_" + g + ".htm#" + id + "\">i</a>,");
  page.write_line("<a href=\"s_" + g + ".htm#" + id + "_" + record.occurrence + "\">s</a>,");
  if (record.next_page.empty()) {
    page.write_line("<a href=\"files_list.htm\">c)</a></span>");
  } else {
    page.write_line("<a href=\"files_list.htm\">c</a>,");
    page.write_line("<a href=\"" + record.next_page + "#" + id + "\">&gt;&gt;)</a></span>");
  }
  // This anchor lies outside the hidden span, so links to it have a visible place to land.
  page.write_line("<span id=\"" + id + "_" + record.occurrence + "\"></span>");
}

}  // namespace docbase::reference
