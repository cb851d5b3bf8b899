#include "reference/pages/search_page.h"

#include <optional>
#include <string>

#include "pages/page_pieces.h"
#include "pages/search_page.h"
#include "reference/index/record_files.h"
#include "reference/pages/page_lines.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

namespace {

// Lines of more words than this are searched with a drawn selection.
constexpr std::int64_t kQueryWords = 28;

// A record of the sorted group occurrence list, as far as the page uses it.
struct SearchRecord {
  std::string page;
  std::string line;
  std::string word;
  std::string word_id;
  std::string occurrence;
};

// The writer's state while one search page is written.
struct SearchState {
  std::string markup;     // of the current search line, written when it ends
  std::string word_list;  // its words, each trimmed and followed by a blank
  std::int64_t word_count = 0;
  std::int64_t length_before_last = 0;
  std::string anchor;     // word id of the line's first two links
  bool first_line_closed = false;
};

std::string plain_form(const SearchRecord& r, const std::string& g) {
  return pieces({" <span id=\"", r.word_id, "_", r.occurrence, "\"><a href=\"i_", g, ".htm#",
                 r.word_id, "\">", r.word, "</a></span>"});
}

// The word twice, as text and as the link, and a second "</span>".
std::string head_form(const SearchRecord& r, const std::string& g) {
  return pieces({"<span id=\"", r.word_id, "_", r.occurrence, "\">", r.word,
                 " &nbsp </span>&nbsp <a href=\"i_", g, ".htm#", r.word_id, "\">", r.word,
                 "</a></span>"});
}

// The current line's markup and its links; ending is the record that ends
// it (the next line's first, or the list's last).
void close_line(RunContext& ctx, const RunIdentity& identity, TextWriter& page, SearchState& s,
                const SearchRecord& ending, const std::string& g, RandomGenerator& random) {
  // The page's first line takes the anchor of the second line's first word.
  if (!s.first_line_closed) {
    s.anchor = ending.word_id;
    s.first_line_closed = true;
  }
  write_lines(page, {s.markup + "<br>", pieces({"<a href=\"i_", g, ".htm#", s.anchor, "\">i_", g, "</a>"}),
                     pieces({"&nbsp <a href=\"index.htm#", s.anchor, "\">index</a>"}),
                     pieces({"&nbsp <a href=\"files_list.htm#", ending.page, "\"> Content (",
                             ending.page, ")</a>"})});
  s.anchor = ending.word_id;
  const std::string query = s.word_count <= kQueryWords
                                ? s.word_list
                                : select_query_words(s.word_list, s.length_before_last, random);
  for (const std::string* site : {&identity.destination_address, &identity.target_site}) {
    if (site->empty()) continue;
    page.write_line(pieces({"&nbsp <a href=\"", ctx.search_engine_url, query, " site:", *site,
                            "\"> ", *site, "</a>"}));
  }
  write_lines(page, {pieces({"&nbsp <a href=\"", ctx.search_engine_url, query, "\"> web_search </a>"}),
                     "<br><br>"});
}

}  // namespace

void write_search_page(RunContext& ctx, const RunIdentity& identity, std::int64_t group,
                       RandomGenerator& random) {
  const std::string g = to_text(group);
  TextWriter page(ctx.fs, pieces({"s_", g, ".htm"}));
  write_page_head(ctx, page, "<title>search.htm, content (only words) from input *.htm files</title>");
  write_highlight_script(ctx, page);

  // A search line is a run of records with the same line field, whatever
  // their pages.
  RecordReader list(ctx.fs, numbered_file("wrd_12_", group));
  SearchState s;
  std::optional<SearchRecord> previous;
  while (!list.at_end()) {
    auto f = list.read_record(6);  // page, line, column, word, word id, occurrence
    SearchRecord r{std::move(f[0]), std::move(f[1]), std::move(f[3]), std::move(f[4]),
                   std::move(f[5])};
    if (!previous) {
      s.markup = plain_form(r, g);
    } else if (r.line == previous->line) {
      s.markup += plain_form(r, g);
    } else {
      close_line(ctx, identity, page, s, r, g, random);
      s.markup = head_form(r, g);
      s.word_list.clear();
      s.word_count = 0;
    }
    s.length_before_last = static_cast<std::int64_t>(s.word_list.size());
    s.word_list += trim(r.word) + " ";
    ++s.word_count;
    previous = std::move(r);
  }
  if (previous) close_line(ctx, identity, page, s, *previous, g, random);
  write_lines(page, {"</body> <br>", "</html> <br>"});
  page.close();
}

}  // namespace docbase::reference
