#include "reference/pages/keyword_index.h"

#include <optional>
#include <string>

#include "reference/pages/content_list.h"
#include "reference/pages/page_pieces.h"
#include "reference/pages/pages.h"
#include "reference/pages/search_page.h"
#include "run/strings.h"

namespace docbase::reference {

namespace {

// Consecutive records of one word id on one page.
struct KeywordEntry {
  std::string word;  // as the first record writes it
  std::string word_id;
  std::string page;
  std::string first_occurrence;
  std::int64_t count = 0;
};

std::string entry_line(const KeywordEntry& entry) {
  return "<a href=\"" + entry.page + "#" + entry.word_id + "\" id=\"" + entry.word_id + "\">" +
         entry.word + "</a>&nbsp;&nbsp;&nbsp; (" + entry.page + ", " + to_text(entry.count) +
         ")";
}

void write_full_entry(RunContext& ctx, TextWriter& page, const KeywordEntry& entry,
                      const std::string& g) {
  page.write_line("<br>");
  page.write_line(entry_line(entry));
  page.write_line("&nbsp;&nbsp;<a href=\"s_" + g + ".htm#" + entry.word_id + "_" +
                  entry.first_occurrence + "\">s_" + g + "</a>");
  page.write_line("&nbsp;&nbsp;<a href=\"index.htm#" + entry.word_id + "\"> index</a>");
  if (!ctx.target_site.empty()) {
    page.write_line("&nbsp;&nbsp; <a href=\"" + ctx.search_engine_url + entry.word + " site:" +
                    ctx.target_site + "\"> " + ctx.target_site + "</a>");
  }
  ++ctx.promotion_counter;
  if (ctx.promotion_counter > 100) {
    write_promotion_lines(ctx, page);
    page.write_line("<br>");
    ctx.promotion_counter = 0;
  }
}

}  // namespace

void write_keyword_entries(RunContext& ctx, TextWriter& page, std::int64_t group) {
  const std::string g = to_text(group);
  TextReader list(ctx.fs, "wrd_14_" + g + ".txt");
  std::optional<KeywordEntry> entry;
  while (!list.at_end()) {
    auto record = list.read_record(7);
    if (entry && record[0] == entry->word_id && record[1] == entry->page) {
      ++entry->count;
      continue;
    }
    if (entry) write_full_entry(ctx, page, *entry, g);
    entry = KeywordEntry{std::move(record[4]), std::move(record[0]), std::move(record[1]),
                         std::move(record[6]), 1};
  }
  if (entry) page.write_line(entry_line(*entry) + "<br>");
}

void index_group(RunContext& ctx, std::int64_t g) {
  {
    TextWriter page(ctx.fs, "i_" + to_text(g) + ".htm");
    write_page_head(ctx, page, "<title>index of key words</title>");
    write_promotion_lines(ctx, page);
    write_intro_lines(page);
    write_date_time_lines(ctx, page);
    page.write_line("<br><br>");
    write_content_list(ctx);
    page.write_line("<a href=\"files_list.htm\"> Content </a><br>");
    page.write_line("<br>");
    write_keyword_entries(ctx, page, g);
    page.write_line("</body>");
    page.write_line("</html>");
    page.close();
  }
  write_search_page(ctx, g);
}

}  // namespace docbase::reference
