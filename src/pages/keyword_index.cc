#include "pages/keyword_index.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pages/content_list.h"
#include "pages/page_pieces.h"
#include "pages/pages.h"
#include "pages/search_page.h"
#include "run/strings.h"

namespace docbase {

namespace {

// Consecutive occurrences of one word on one page, in word-id order.
struct KeywordEntry {
  const Occurrence* first = nullptr;  // its word as written, its occurrence number
  std::int64_t count = 0;
};

void append_entry_line(std::string& s, const WordIndex& index, const KeywordEntry& entry) {
  const std::string& page = index.pages[entry.first->page];
  const std::string& id = index.words[entry.first->word].id;
  s.append("<a href=\"").append(page).append("#").append(id).append("\" id=\"").append(id);
  s.append("\">").append(index.spellings[entry.first->spelling]);
  s.append("</a>&nbsp;&nbsp;&nbsp; (").append(page).append(", ").append(to_text(entry.count));
  s.append(")");
}

void write_full_entry(RunContext& ctx, TextWriter& page, const WordIndex& index,
                      const KeywordEntry& entry, const std::string& g, std::string& s) {
  const std::string& id = index.words[entry.first->word].id;
  s.assign("<br>\r\n");
  append_entry_line(s, index, entry);
  s.append("\r\n&nbsp;&nbsp;<a href=\"s_").append(g).append(".htm#").append(id).append("_");
  s.append(to_text(entry.first->number)).append("\">s_").append(g).append("</a>\r\n");
  s.append("&nbsp;&nbsp;<a href=\"index.htm#").append(id).append("\"> index</a>\r\n");
  if (!ctx.target_site.empty()) {
    s.append("&nbsp;&nbsp; <a href=\"").append(ctx.search_engine_url);
    s.append(index.spellings[entry.first->spelling]).append(" site:").append(ctx.target_site);
    s.append("\"> ").append(ctx.target_site).append("</a>\r\n");
  }
  page.write_text(s);
  ++ctx.promotion_counter;
  if (ctx.promotion_counter > 100) {
    write_promotion_lines(ctx, page);
    page.write_line("<br>");
    ctx.promotion_counter = 0;
  }
}

}  // namespace

void write_keyword_entries(RunContext& ctx, TextWriter& page, const WordIndex& index,
                           std::int64_t group) {
  const PageGroup& pages = index.groups[static_cast<std::size_t>(group - 1)];
  const std::string g = to_text(group);
  // The group's occurrences by word id, then page, line and column: the
  // position order already holds page, line and column, so a counting sort
  // by id keeps it.
  std::vector<std::uint32_t> starts(index.words.size() + 1, 0);
  for (std::size_t i = pages.begin; i < pages.end; ++i) {
    ++starts[index.id_rank[index.occurrences[i].word] + 1];
  }
  for (std::size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
  std::vector<std::uint32_t> order(pages.end - pages.begin);
  for (std::size_t i = pages.begin; i < pages.end; ++i) {
    order[starts[index.id_rank[index.occurrences[i].word]]++] = static_cast<std::uint32_t>(i);
  }
  std::string scratch;
  KeywordEntry entry;
  for (std::uint32_t at : order) {
    const Occurrence& o = index.occurrences[at];
    if (entry.first != nullptr && o.word == entry.first->word && o.page == entry.first->page) {
      ++entry.count;
      continue;
    }
    if (entry.first != nullptr) write_full_entry(ctx, page, index, entry, g, scratch);
    entry = KeywordEntry{&o, 1};
  }
  if (entry.first != nullptr) {
    scratch.clear();
    append_entry_line(scratch, index, entry);
    scratch.append("<br>");
    page.write_line(scratch);
  }
}

void index_group(RunContext& ctx, const WordIndex& index, std::int64_t g) {
  {
    TextWriter page(ctx.fs, "i_" + to_text(g) + ".htm");
    write_page_head(ctx, page, "<title>index of key words</title>");
    write_promotion_lines(ctx, page);
    write_intro_lines(page);
    write_date_time_lines(ctx, page);
    page.write_line("<br><br>");
    write_content_list(ctx, index.sorted_page_list);
    page.write_line("<a href=\"files_list.htm\"> Content </a><br>");
    page.write_line("<br>");
    write_keyword_entries(ctx, page, index, g);
    page.write_line("</body>");
    page.write_line("</html>");
    page.close();
  }
  write_search_page(ctx, index, g);
}

}  // namespace docbase
