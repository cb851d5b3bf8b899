#include "pages/keyword_index.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pages/content_list.h"
#include "pages/page_pieces.h"
#include "pages/pages.h"
#include "pages/search_page.h"
#include "run/file_names.h"
#include "run/strings.h"

namespace docbase {

namespace {

void append_entry_line(std::string& s, const WordIndex& index, const KeywordEntry& entry) {
  const std::string& page = index.pages[entry.page];
  const std::string& id = index.words[entry.word].id;
  s.append("<a href=\"").append(page).append("#").append(id).append("\" id=\"").append(id);
  s.append("\">").append(index.spellings[entry.spelling]);
  s.append("</a>&nbsp;&nbsp;&nbsp; (").append(page).append(", ").append(to_text(entry.count));
  s.append(")");
}

void write_full_entry(RunContext& ctx, TextWriter& page, const WordIndex& index,
                      const KeywordEntry& entry, const GroupPages& group, std::string& s) {
  const std::string& id = index.words[entry.word].id;
  s.assign("<br>\r\n");
  append_entry_line(s, index, entry);
  s.append("\r\n&nbsp;&nbsp;<a href=\"").append(group.search).append("#").append(id).append("_");
  s.append(to_text(entry.number)).append("\">").append(group.search_shown).append("</a>\r\n");
  s.append("&nbsp;&nbsp;<a href=\"").append(names::kHomeIndex).append("#").append(id);
  s.append("\"> index</a>\r\n");
  if (!ctx.target_site.empty()) {
    s.append("&nbsp;&nbsp; <a href=\"").append(ctx.search_engine_url);
    s.append(index.spellings[entry.spelling]).append(" site:").append(ctx.target_site);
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
                           std::int64_t group, RecordStream<KeywordEntry>& entries) {
  const GroupPages pages(group);
  std::string scratch;
  KeywordEntry entry;
  KeywordEntry next;
  bool have = entries.next(entry);
  while (have) {
    const bool more = entries.next(next);
    if (!more) break;
    write_full_entry(ctx, page, index, entry, pages, scratch);
    entry = next;
  }
  if (have) {
    scratch.clear();
    append_entry_line(scratch, index, entry);
    scratch.append("<br>");
    page.write_line(scratch);
  }
}

void write_keyword_page(RunContext& ctx, const WordIndex& index, std::int64_t g,
                        RecordStream<KeywordEntry>& entries) {
  TextWriter page(ctx.fs, names::keyword_index_page(g));
  write_page_head(ctx, page, "<title>index of key words</title>");
  write_promotion_lines(ctx, page);
  write_intro_lines(page);
  write_date_time_lines(ctx, page);
  page.write_line("<br><br>");
  write_content_list(ctx, index.sorted_page_list);
  page.write_line(content_link_line());
  page.write_line("<br>");
  write_keyword_entries(ctx, page, index, g, entries);
  page.write_line("</body>");
  page.write_line("</html>");
  page.close();
}

}  // namespace docbase
