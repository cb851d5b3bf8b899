#include "reference/pages/search_page.h"

#include <array>
#include <cmath>
#include <vector>

#include "reference/pages/page_pieces.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

namespace {

constexpr int kQuerySlots = 28;

// The current search line. Its markup goes straight to the page as the
// records come (nothing else is written before the line is closed); the
// word list is held for the queries.
struct SearchLine {
  std::string word_list;
  std::int64_t word_count = 0;
  std::int64_t length_before_last = 0;
  std::string anchor;
  bool first_line_closed = false;
};

struct SearchRecord {
  std::string page;
  std::string line;
  std::string word;
  std::string word_id;
  std::string occurrence;
};

std::string plain_form(const SearchRecord& r, const std::string& g) {
  return " <span id=\"" + r.word_id + "_" + r.occurrence + "\"><a href=\"i_" + g + ".htm#" +
         r.word_id + "\">" + r.word + "</a></span>";
}

std::string head_form(const SearchRecord& r, const std::string& g) {
  return "<span id=\"" + r.word_id + "_" + r.occurrence + "\">" + r.word +
         " &nbsp </span>&nbsp <a href=\"i_" + g + ".htm#" + r.word_id + "\">" + r.word +
         "</a></span>";
}

void add_word(SearchLine& line, const SearchRecord& r) {
  line.length_before_last = static_cast<std::int64_t>(line.word_list.size());
  line.word_list += trim(r.word);
  line.word_list += ' ';
  ++line.word_count;
}

void close_line(RunContext& ctx, TextWriter& page, SearchLine& line, const SearchRecord& ending,
                const std::string& g) {
  if (!line.first_line_closed) {
    line.anchor = ending.word_id;
    line.first_line_closed = true;
  }
  page.write_line("<br>");  // ends the markup line
  page.write_line("<a href=\"i_" + g + ".htm#" + line.anchor + "\">i_" + g + "</a>");
  page.write_line("&nbsp <a href=\"index.htm#" + line.anchor + "\">index</a>");
  page.write_line("&nbsp <a href=\"files_list.htm#" + ending.page + "\"> Content (" +
                  ending.page + ")</a>");
  line.anchor = ending.word_id;
  const std::string query =
      line.word_count <= kQuerySlots
          ? line.word_list
          : select_query_words(ctx, line.word_list, line.length_before_last);
  if (!ctx.destination_address.empty()) {
    page.write_line("&nbsp <a href=\"" + ctx.search_engine_url + query + " site:" +
                    ctx.destination_address + "\"> " + ctx.destination_address + "</a>");
  }
  if (!ctx.target_site.empty()) {
    page.write_line("&nbsp <a href=\"" + ctx.search_engine_url + query + " site:" +
                    ctx.target_site + "\"> " + ctx.target_site + "</a>");
  }
  page.write_line("&nbsp <a href=\"" + ctx.search_engine_url + query + "\"> web_search </a>");
  page.write_line("<br><br>");
}

}  // namespace

std::string select_query_words(RunContext& ctx, std::string_view word_list,
                               std::int64_t length_before_last) {
  std::array<std::string, kQuerySlots> slots;
  const std::int64_t l = length_before_last;
  for (auto& slot : slots) {
    const double r = ctx.random.next_fraction();
    auto p = static_cast<std::int64_t>(std::floor(r * static_cast<double>(l)));
    if (p < 1) p = 1;
    const std::int64_t b = find(p, word_list, " ");
    if (b >= 1 && b <= l) {
      const std::int64_t e = find(b + 1, word_list, " ");
      if (e > b) slot = mid(word_list, b, e - b);
    }
  }
  for (std::size_t i = 0; i + 1 < slots.size(); ++i) {
    for (std::size_t j = i + 1; j < slots.size(); ++j) {
      if (slots[j] == slots[i]) slots[j].clear();
    }
  }
  std::string query;
  for (const auto& slot : slots) query += slot;
  return query;
}

void write_search_page(RunContext& ctx, std::int64_t group) {
  const std::string g = to_text(group);
  TextWriter page(ctx.fs, "s_" + g + ".htm");
  write_page_head(ctx, page, "<title>search.htm, content (only words) from input *.htm files</title>");
  write_highlight_script(ctx, page);
  {
    TextReader list(ctx.fs, "wrd_12_" + g + ".txt");
    SearchLine line;
    SearchRecord previous;
    bool any = false;
    while (!list.at_end()) {
      auto fields = list.read_record(6);
      SearchRecord record{std::move(fields[0]), std::move(fields[1]), std::move(fields[3]),
                          std::move(fields[4]), std::move(fields[5])};
      const bool starts_line = !any || record.line != previous.line;
      if (any && starts_line) {
        close_line(ctx, page, line, record, g);
        page.write_text(head_form(record, g));
      } else {
        page.write_text(plain_form(record, g));  // the page's first line, or a continuation
      }
      if (starts_line) {
        line.word_list.clear();
        line.word_count = 0;
      }
      add_word(line, record);
      previous = std::move(record);
      any = true;
    }
    if (any) close_line(ctx, page, line, previous, g);
  }
  page.write_line("</body> <br>");
  page.write_line("</html> <br>");
  page.close();
}

}  // namespace docbase::reference
