#include "pages/search_page.h"

#include <array>
#include <cmath>
#include <vector>

#include "pages/page_pieces.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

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

void append_plain_form(std::string& s, const WordIndex& index, const Occurrence& o,
                       const std::string& g) {
  const std::string& id = index.words[o.word].id;
  s.append(" <span id=\"").append(id).append("_").append(to_text(o.number));
  s.append("\"><a href=\"i_").append(g).append(".htm#").append(id).append("\">");
  s.append(index.spellings[o.spelling]).append("</a></span>");
}

void append_head_form(std::string& s, const WordIndex& index, const Occurrence& o,
                      const std::string& g) {
  const std::string& id = index.words[o.word].id;
  const std::string& word = index.spellings[o.spelling];
  s.append("<span id=\"").append(id).append("_").append(to_text(o.number)).append("\">");
  s.append(word).append(" &nbsp </span>&nbsp <a href=\"i_").append(g).append(".htm#");
  s.append(id).append("\">").append(word).append("</a></span>");
}

void add_word(SearchLine& line, std::string_view word) {
  line.length_before_last = static_cast<std::int64_t>(line.word_list.size());
  line.word_list += trim(word);
  line.word_list += ' ';
  ++line.word_count;
}

void close_line(RunContext& ctx, TextWriter& page, SearchLine& line, const WordIndex& index,
                const Occurrence& ending, const std::string& g) {
  const std::string& ending_id = index.words[ending.word].id;
  const std::string& ending_page = index.pages[ending.page];
  if (!line.first_line_closed) {
    line.anchor = ending_id;
    line.first_line_closed = true;
  }
  page.write_line("<br>");  // ends the markup line
  page.write_line("<a href=\"i_" + g + ".htm#" + line.anchor + "\">i_" + g + "</a>");
  page.write_line("&nbsp <a href=\"index.htm#" + line.anchor + "\">index</a>");
  page.write_line("&nbsp <a href=\"files_list.htm#" + ending_page + "\"> Content (" +
                  ending_page + ")</a>");
  line.anchor = ending_id;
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

void write_search_page(RunContext& ctx, const WordIndex& index, std::int64_t group,
                       RecordStream<Occurrence>& occurrences) {
  const std::string g = to_text(group);
  TextWriter page(ctx.fs, "s_" + g + ".htm");
  write_page_head(ctx, page, "<title>search.htm, content (only words) from input *.htm files</title>");
  write_highlight_script(ctx, page);
  // A search line is a run of occurrences with the same line number, whatever
  // their pages: the last line of one page and the first of the next merge
  // when their numbers are equal.
  SearchLine line;
  std::string markup;
  Occurrence o;
  Occurrence previous;
  bool first = true;
  while (occurrences.next(o)) {
    const bool starts_line = first || o.line != previous.line;
    markup.clear();
    if (starts_line && !first) {
      close_line(ctx, page, line, index, o, g);
      append_head_form(markup, index, o, g);
    } else {
      append_plain_form(markup, index, o, g);  // the page's first line, or a continuation
    }
    page.write_text(markup);
    if (starts_line) {
      line.word_list.clear();
      line.word_count = 0;
    }
    add_word(line, index.spellings[o.spelling]);
    previous = o;
    first = false;
  }
  if (!first) close_line(ctx, page, line, index, previous, g);
  page.write_line("</body> <br>");
  page.write_line("</html> <br>");
  page.close();
}

}  // namespace docbase
