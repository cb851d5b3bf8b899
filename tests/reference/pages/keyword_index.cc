/*
 * Turns a group's key-word list into its index page, one entry per run of records with the same
 * word id and page. write_keyword_entries holds each entry back until a record of another one
 * arrives, so it knows whether more follow: those become full entries, and the one left over
 * becomes the short one. index_group wraps the entries in the page's head and closing lines,
 * writes the content list on the way and the search page afterwards. The promotion count belongs
 * to the caller and carries over from group to group.
 */
#include "reference/pages/keyword_index.h"

#include <optional>
#include <string>
#include <vector>

#include "pages/content_list.h"
#include "pages/page_pieces.h"
#include "reference/index/record_files.h"
#include "reference/pages/page_lines.h"
#include "reference/pages/pages.h"
#include "reference/pages/search_page.h"
#include "run/strings.h"

namespace docbase::reference {

namespace {

// A run of records of one word id on one page.
struct KeywordEntry {
  std::string word;  // as the first record writes it
  std::string word_id;
  std::string page;
  // Forms the search-page anchor together with the word id, such as id00000004_5.
  std::string first_occurrence;
  std::int64_t count = 0;
};

std::string entry_line(const KeywordEntry& entry) {
  return pieces({"<a href=\"", entry.page, "#", entry.word_id, "\" id=\"", entry.word_id, "\">",
                 entry.word, "</a>&nbsp;&nbsp;&nbsp; (", entry.page, ", ", to_text(entry.count),
                 ")"});
}

void write_full_entry(RunContext& ctx, const std::string& target_site, TextWriter& page,
                      const KeywordEntry& entry, const std::string& g,
                      PromotionCount& promotion) {
  write_lines(page, {"<br>", entry_line(entry),
                     pieces({"&nbsp;&nbsp;<a href=\"s_", g, ".htm#", entry.word_id, "_",
                             entry.first_occurrence, "\">s_", g, "</a>"}),
                     pieces({"&nbsp;&nbsp;<a href=\"index.htm#", entry.word_id, "\"> index</a>"})});
  if (!target_site.empty()) {
    page.write_line(pieces({"&nbsp;&nbsp; <a href=\"", ctx.search_engine_url, entry.word,
                            " site:", target_site, "\"> ", target_site, "</a>"}));
  }
  // The promotion count runs on across the pages of the run.
  if (++promotion.entries > 100) {
    // The count goes up before the test, so the block follows the 101st full entry, not the 100th,
    // and counting starts again at 0.
    write_promotion_lines(ctx, page);
    page.write_line("<br>");
    promotion.entries = 0;
  }
}

std::vector<std::string> file_lines(FileSystem& fs, const std::string& path) {
  std::vector<std::string> lines;
  TextReader file(fs, path);
  while (!file.at_end()) lines.push_back(file.read_line());
  return lines;
}

}  // namespace

void write_keyword_entries(RunContext& ctx, const RunIdentity& identity, TextWriter& page,
                           std::int64_t group, PromotionCount& promotion) {
  const std::string g = to_text(group);
  RecordReader list(ctx.fs, numbered_file("wrd_14_", group));
  std::optional<KeywordEntry> entry;
  while (!list.at_end()) {
    // word id, page, line, column, word, word id, occurrence number
    auto r = list.read_record(7);
    // Only neighbours are compared, so the list must keep the records of a word id and page
    // together; otherwise one pair would get several entries, each with part of the count.
    if (entry && r[0] == entry->word_id && r[1] == entry->page) {
      ++entry->count;
      continue;
    }
    // Must come before the assignment below, which overwrites the entry.
    if (entry) write_full_entry(ctx, identity.target_site, page, *entry, g, promotion);
    // The fields are moved out of r, which is not read again in this round.
    entry = KeywordEntry{std::move(r[4]), std::move(r[0]), std::move(r[1]), std::move(r[6]), 1};
  }
  // The last entry of the list is short and counts for no promotion.
  if (entry) page.write_line(entry_line(*entry) + "<br>");
}

void index_group(RunContext& ctx, const RunIdentity& identity, std::int64_t g,
                 PromotionCount& promotion, RandomGenerator& random) {
  {
    TextWriter page(ctx.fs, pieces({"i_", to_text(g), ".htm"}));
    write_page_head(ctx, page, "<title>index of key words</title>");
    write_promotion_lines(ctx, page);
    write_intro_lines(page);
    write_date_time_lines(ctx, page);
    page.write_line("<br><br>");
    // The content list is written whole while the page is open.
    write_content_list(ctx, file_lines(ctx.fs, "group_page_all_sort.txt"));
    write_lines(page, {"<a href=\"files_list.htm\"> Content </a><br>", "<br>"});
    write_keyword_entries(ctx, identity, page, g, promotion);
    write_lines(page, {"</body>", "</html>"});
    page.close();
  }
  write_search_page(ctx, identity, g, random);
}

}  // namespace docbase::reference
