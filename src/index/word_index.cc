#include "index/word_index.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "index/index_files.h"
#include "index/occurrence_files.h"
#include "index/word_scan.h"
#include "run/strings.h"
#include "run/text_files.h"
#include "workspace/workspace.h"

namespace docbase {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Interned texts: each distinct text once, numbered in order of arrival.
struct TextTable {
  std::vector<std::string> texts;
  TextMap<std::uint32_t> numbers;

  // The text's number and whether it is new.
  std::pair<std::uint32_t, bool> add(std::string_view text) {
    const auto found = numbers.find(text);
    if (found != numbers.end()) return {found->second, false};
    if (texts.size() >= kNone) throw std::runtime_error("too many distinct words");
    const auto number = static_cast<std::uint32_t>(texts.size());
    texts.emplace_back(text);
    numbers.emplace(texts.back(), number);
    return {number, true};
  }
};

// The rank of every text of a table in quoted-field byte order.
std::vector<std::uint32_t> quoted_ranks(const std::vector<std::string>& texts) {
  std::vector<std::uint32_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&texts](std::uint32_t a, std::uint32_t b) {
    return quoted_field_less(texts[a], texts[b]);
  });
  std::vector<std::uint32_t> rank(texts.size());
  for (std::uint32_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
  return rank;
}

// Columns as their six-byte padded texts order them. Below a million that is
// the numeric order; a line of more than a million bytes gives seven-digit
// columns, which sort as text among the others. The key of a column is then
// its text and closing quote as one big-endian number.
__extension__ typedef unsigned __int128 ColumnKey;

struct ColumnOrder {
  static constexpr std::uint32_t kWidthLimit = 1000000;
  bool any_long = false;

  explicit ColumnOrder(const std::vector<Occurrence>& occurrences) {
    for (const Occurrence& o : occurrences) any_long = any_long || o.column >= kWidthLimit;
  }

  ColumnKey key(std::uint32_t column) const {
    if (!any_long) return column;
    const std::string text = pad_left(column, 6) + '"';
    ColumnKey key = 0;
    for (std::size_t i = 0; i < 16; ++i) {
      key = (key << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    }
    return key;
  }
};

// The occurrences (given in page, line and column order) in id order:
// folded word, page, line, word as written, column, as the whole record
// lines sort. A counting sort by word keeps the page order; only the words
// of one page line are then put in spelling and column order.
std::vector<std::uint32_t> id_ordered(const std::vector<Occurrence>& occ,
                                      const std::vector<std::uint32_t>& word_rank,
                                      const std::vector<std::uint32_t>& page_rank,
                                      const std::vector<std::uint32_t>& spelling_rank,
                                      const ColumnOrder& columns) {
  const auto less = [&](std::uint32_t x, std::uint32_t y) {
    const Occurrence& a = occ[x];
    const Occurrence& b = occ[y];
    if (a.word != b.word) return word_rank[a.word] < word_rank[b.word];
    if (a.page != b.page) return page_rank[a.page] < page_rank[b.page];
    if (a.line != b.line) return a.line < b.line;
    if (a.spelling != b.spelling) return spelling_rank[a.spelling] < spelling_rank[b.spelling];
    return columns.key(a.column) < columns.key(b.column);
  };
  std::vector<std::uint32_t> order(occ.size());
  std::vector<std::uint32_t> starts(word_rank.size() + 1, 0);
  for (const Occurrence& o : occ) ++starts[word_rank[o.word] + 1];
  for (std::size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
  for (std::uint32_t i = 0; i < occ.size(); ++i) order[starts[word_rank[occ[i].word]]++] = i;
  for (std::size_t i = 0; !columns.any_long && i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && occ[order[j]].word == occ[order[i]].word &&
           occ[order[j]].page == occ[order[i]].page && occ[order[j]].line == occ[order[i]].line) {
      ++j;
    }
    if (j - i > 1) std::sort(order.begin() + static_cast<std::ptrdiff_t>(i),
                             order.begin() + static_cast<std::ptrdiff_t>(j), less);
    i = j;
  }
  // Pages listed out of their byte order, or seven-digit columns: the whole
  // order again, on keys worked out once.
  if (columns.any_long || !std::is_sorted(order.begin(), order.end(), less)) {
    struct Key {
      std::uint32_t word, page, line, spelling;
      ColumnKey column;
      std::uint32_t at;
    };
    std::vector<Key> keys;
    keys.reserve(occ.size());
    for (std::uint32_t i = 0; i < occ.size(); ++i) {
      const Occurrence& o = occ[i];
      keys.push_back({word_rank[o.word], page_rank[o.page], o.line, spelling_rank[o.spelling],
                      columns.key(o.column), i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      if (a.word != b.word) return a.word < b.word;
      if (a.page != b.page) return a.page < b.page;
      if (a.line != b.line) return a.line < b.line;
      if (a.spelling != b.spelling) return a.spelling < b.spelling;
      return a.column < b.column;
    });
    for (std::size_t p = 0; p < keys.size(); ++p) order[p] = keys[p].at;
  }
  return order;
}

// What the page scan gives: the occurrences in page, line and column order,
// the pages, and the distinct spellings.
struct Extraction {
  std::vector<std::string> pages;
  TextTable spellings;
  std::vector<bool> dropped;  // per spelling: holds "&nbsp;" in any letter case
  std::vector<Occurrence> occurrences;
};

void extract_page(RunContext& ctx, std::uint32_t page, Extraction& out, ScanState& state) {
  TextReader input(ctx.fs, out.pages[page]);
  state.blocks = BlockFlags{};
  std::uint32_t line_number = 0;
  std::vector<TagRange> ranges;
  while (!input.at_end()) {
    const std::string line = input.read_line();
    ++line_number;
    if (line.size() >= kNone) throw std::runtime_error("page line too long");
    const std::string lowered = lower(line);
    if (!accept_line(line, lowered, state, &ranges)) continue;
    scan_words(line, lowered, ranges, [&](const WordPiece& word) {
      const auto [spelling, is_new] = out.spellings.add(word.word);
      if (is_new) out.dropped.push_back(contains(lower(word.word), "&nbsp;"));
      if (out.dropped[spelling]) return;
      Occurrence o;
      o.page = page;
      o.spelling = spelling;
      o.line = line_number;
      o.column = static_cast<std::uint32_t>(word.column);
      out.occurrences.push_back(o);
    });
  }
}

Extraction extract_pages(RunContext& ctx) {
  ctx.screen.line();
  ctx.screen.line("processed 1%");
  ctx.shell.dir_bare("page_*.htm", Redirect::to("dir_02.txt"));
  Extraction out;
  TextReader listing(ctx.fs, "dir_02.txt");
  ScanState state;  // a tag left open runs on from page to page
  TextSet seen;
  while (!listing.at_end()) {
    std::string name = lower(listing.read_line());
    // Only the numbered pages: a source page that kept a name beginning
    // with page_ matches the listing's pattern too.
    if (!contains(name, ".htm") || !is_numbered_page_name(name)) continue;
    if (!seen.insert(name).second) continue;
    out.pages.push_back(std::move(name));
    extract_page(ctx, static_cast<std::uint32_t>(out.pages.size() - 1), out, state);
  }
  return out;
}

// The ids that a text holds: "id" and a leading part of the digit run after
// it, for every length an id can have.
void ids_in_text(std::string_view text, const TextMap<std::uint32_t>& ids,
                 std::vector<std::uint32_t>* found) {
  for (std::size_t at = text.find("id"); at != std::string_view::npos;
       at = text.find("id", at + 1)) {
    std::size_t run = 0;
    while (at + 2 + run < text.size() && is_digit(text[at + 2 + run])) ++run;
    for (std::size_t digits = 8; digits <= run; ++digits) {
      const auto hit = ids.find(text.substr(at, 2 + digits));
      if (hit != ids.end()) found->push_back(hit->second);
    }
  }
}

}  // namespace

bool quoted_field_less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
  }
  if (a.size() == b.size()) return false;
  // The shorter text meets its closing quote where the longer goes on.
  if (a.size() < b.size()) return '"' < static_cast<unsigned char>(b[n]);
  return static_cast<unsigned char>(a[n]) < '"';
}

std::string word_id_text(std::uint64_t n) {
  return "id" + pad_left(static_cast<std::int64_t>(n), 8, '0');
}

namespace {

// The index while it is built: the occurrences in page order, and the
// orders and tables the stages derive from them.
struct IndexBuild {
  WordIndex index;
  std::vector<Occurrence> occ;
  std::vector<std::uint32_t> spelling_word;  // spelling -> folded word
  std::vector<std::uint32_t> page_rank, spelling_rank, word_rank;
  std::vector<std::uint32_t> id_order;       // position in id order -> occurrence
  std::vector<std::uint32_t> first_position;  // per word, in id order
  std::vector<std::uint32_t> occurrence_count;
  TextMap<std::uint32_t> id_numbers;          // id text -> word with occurrences
};

// A line of another word in a word's occurrence file: its text holds this
// word's id.
struct ForeignLine {
  std::uint32_t word;      // whose occurrence file holds the line
  std::uint32_t position;  // the line's occurrence, in id order
};

// Words compare with ASCII letters folded; every table gets its rank in
// quoted-field order.
void rank_texts(IndexBuild& b, Extraction& extraction) {
  b.index.pages = std::move(extraction.pages);
  b.index.spellings = std::move(extraction.spellings.texts);
  b.occ = std::move(extraction.occurrences);
  TextTable folded;
  b.spelling_word.resize(b.index.spellings.size());
  for (std::size_t s = 0; s < b.index.spellings.size(); ++s) {
    b.spelling_word[s] = folded.add(lower(b.index.spellings[s])).first;
  }
  for (Occurrence& o : b.occ) o.word = b.spelling_word[o.spelling];
  b.page_rank = quoted_ranks(b.index.pages);
  b.spelling_rank = quoted_ranks(b.index.spellings);
  b.word_rank = quoted_ranks(folded.texts);
  b.index.words.resize(folded.texts.size());
}

// Word ids and occurrence numbers. A word's id number is the position of its
// first occurrence in the id order; the occurrence numbers count along it.
void number_occurrences(IndexBuild& b, const ColumnOrder& columns) {
  b.id_order = id_ordered(b.occ, b.word_rank, b.page_rank, b.spelling_rank, columns);
  const std::size_t words = b.index.words.size();
  b.first_position.assign(words, 0);
  b.occurrence_count.assign(words, 0);
  for (std::uint32_t p = 0; p < b.id_order.size(); ++p) {
    Occurrence& o = b.occ[b.id_order[p]];
    if (b.occurrence_count[o.word] == 0) b.first_position[o.word] = p;
    o.number = ++b.occurrence_count[o.word];
  }
  for (std::uint32_t w = 0; w < words; ++w) {
    IndexedWord& word = b.index.words[w];
    word.id_number = b.first_position[w];
    word.id = word_id_text(word.id_number);
    // A word whose every spelling held "&nbsp;" has no occurrence and no id.
    if (b.occurrence_count[w] > 0) b.id_numbers.emplace(word.id, w);
  }
  // Ids of up to 8 digits sort like their numbers, which grow with the
  // folded words' order.
  if (b.id_order.size() < 100000000u) {
    b.index.id_rank = b.word_rank;
  } else {
    std::vector<std::string> ids;
    for (const IndexedWord& word : b.index.words) ids.push_back(word.id);
    b.index.id_rank = quoted_ranks(ids);
  }
}

// The lines of the id order whose word, as written, holds another word's id,
// by that word and then in id order.
std::vector<ForeignLine> find_foreign_lines(const IndexBuild& b) {
  std::vector<std::vector<std::uint32_t>> spelling_holds(b.index.spellings.size());
  std::vector<std::uint32_t> found;
  for (std::size_t s = 0; s < b.index.spellings.size(); ++s) {
    found.clear();
    ids_in_text(b.index.spellings[s], b.id_numbers, &found);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (std::uint32_t w : found) {
      if (w != b.spelling_word[s]) spelling_holds[s].push_back(w);
    }
  }
  std::vector<ForeignLine> foreign;
  for (std::uint32_t p = 0; p < b.id_order.size(); ++p) {
    for (std::uint32_t w : spelling_holds[b.occ[b.id_order[p]].spelling]) foreign.push_back({w, p});
  }
  std::sort(foreign.begin(), foreign.end(), [](const ForeignLine& x, const ForeignLine& y) {
    return x.word != y.word ? x.word < y.word : x.position < y.position;
  });
  return foreign;
}

// A word's occurrence file holding only its own lines, each page's lines in
// one run: the next page follows the run when its name is greater, and the
// last occurrence on the page ends the run.
void settle_own_lines(IndexBuild& b, std::uint32_t begin, std::uint32_t end) {
  for (std::uint32_t p = begin; p < end;) {
    const std::uint32_t page = b.occ[b.id_order[p]].page;
    std::uint32_t run_end = p;
    while (run_end < end && b.occ[b.id_order[run_end]].page == page) ++run_end;
    std::int32_t next = -1;
    if (run_end < end) {
      const std::uint32_t after = b.occ[b.id_order[run_end]].page;
      if (b.index.pages[page] < b.index.pages[after]) next = static_cast<std::int32_t>(after);
    }
    for (std::uint32_t q = p; q < run_end; ++q) {
      Occurrence& o = b.occ[b.id_order[q]];
      o.next_page = next;
      o.last_on_page = run_end - begin;
    }
    p = run_end;
  }
}

// The general reading of a word's occurrence file: its own and the foreign
// lines merged in id order, each line searched for page names.
void settle_any_lines(IndexBuild& b, std::uint32_t begin, std::uint32_t end,
                      const ForeignLine* foreign, const ForeignLine* foreign_end,
                      const TextMap<std::uint32_t>& page_numbers) {
  OccurrenceFileScan scan;
  std::string line;
  for (std::uint32_t p = begin; p < end || foreign < foreign_end;) {
    const std::uint32_t at =
        foreign < foreign_end && (p >= end || foreign->position < p) ? (foreign++)->position : p++;
    const Occurrence& o = b.occ[b.id_order[at]];
    line.clear();
    append_record_line(line, {b.index.pages[o.page], pad_left(o.line, 10), pad_left(o.column, 6),
                              b.index.spellings[o.spelling], b.index.words[o.word].id});
    line.resize(line.size() - 2);  // the line end
    scan.add_line(line);
  }
  for (std::uint32_t p = begin; p < end; ++p) {
    Occurrence& o = b.occ[b.id_order[p]];
    const auto next = page_numbers.find(scan.next_page(b.index.pages[o.page]));
    o.next_page = next == page_numbers.end() ? -1 : static_cast<std::int32_t>(next->second);
    o.last_on_page =
        static_cast<std::uint32_t>(scan.last_occurrence_on_page(b.index.pages[o.page]));
  }
}

// Next pages and last occurrences on pages, from each word's occurrence file
// (the lines of the id order that hold the word's id). Returns the foreign
// lines as (word, page) pairs, which the home index counts.
std::vector<std::pair<std::uint32_t, std::uint32_t>> read_occurrence_files(IndexBuild& b) {
  const std::vector<ForeignLine> foreign = find_foreign_lines(b);
  std::vector<bool> names_page(b.index.spellings.size(), false);
  for (std::size_t s = 0; s < names_page.size(); ++s) {
    names_page[s] = b.index.spellings[s].find("page_") != std::string::npos;
  }
  bool page_names_alike = true;
  TextMap<std::uint32_t> page_numbers;
  for (std::uint32_t p = 0; p < b.index.pages.size(); ++p) {
    page_names_alike = page_names_alike && b.index.pages[p].size() == b.index.pages[0].size();
    page_numbers.emplace(b.index.pages[p], p);
  }
  std::size_t f = 0;
  for (std::uint32_t w = 0; w < b.index.words.size(); ++w) {
    const std::uint32_t begin = b.first_position[w];
    const std::uint32_t end = begin + b.occurrence_count[w];
    const std::size_t foreign_begin = f;
    while (f < foreign.size() && foreign[f].word == w) ++f;
    // A line names a page by its page field, or by a page name in its word.
    bool own_lines_only = page_names_alike && foreign_begin == f;
    for (std::uint32_t p = begin; own_lines_only && p < end; ++p) {
      own_lines_only = !names_page[b.occ[b.id_order[p]].spelling];
    }
    if (own_lines_only) {
      settle_own_lines(b, begin, end);
    } else {
      settle_any_lines(b, begin, end, foreign.data() + foreign_begin, foreign.data() + f,
                       page_numbers);
    }
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> foreign_pages;
  foreign_pages.reserve(foreign.size());
  for (const ForeignLine& line : foreign) {
    foreign_pages.emplace_back(line.word, b.occ[b.id_order[line.position]].page);
  }
  return foreign_pages;
}

// The occurrences in position order: page, line, column.
void order_by_position(IndexBuild& b, const ColumnOrder& columns) {
  std::vector<ColumnKey> column_keys;
  if (columns.any_long) {
    column_keys.reserve(b.occ.size());
    for (const Occurrence& o : b.occ) column_keys.push_back(columns.key(o.column));
  }
  const auto by_position = [&](std::uint32_t x, std::uint32_t y) {
    const Occurrence& p = b.occ[x];
    const Occurrence& q = b.occ[y];
    if (p.page != q.page) return b.page_rank[p.page] < b.page_rank[q.page];
    if (p.line != q.line) return p.line < q.line;
    return columns.any_long ? column_keys[x] < column_keys[y] : p.column < q.column;
  };
  std::vector<std::uint32_t> order(b.occ.size());
  std::iota(order.begin(), order.end(), 0u);
  if (std::is_sorted(order.begin(), order.end(), by_position)) return;
  std::stable_sort(order.begin(), order.end(), by_position);
  std::vector<Occurrence> sorted;
  sorted.reserve(b.occ.size());
  for (std::uint32_t i : order) sorted.push_back(b.occ[i]);
  b.occ = std::move(sorted);
}

// Page groups: the pages that hold words, in page order, file_count pages to
// a group; a group that has just filled up opens the next, which may stay
// empty. The first page of all is never tested, so with file_count 1 every
// page falls into group 1.
void form_page_groups(WordIndex& index, const std::vector<Occurrence>& occ,
                      std::int64_t file_count) {
  index.page_group.assign(index.pages.size(), -1);
  index.groups.emplace_back();
  std::int64_t in_group = 0;
  for (std::size_t i = 0; i < occ.size(); ++i) {
    if (i > 0 && occ[i].page == occ[i - 1].page) continue;
    const std::uint32_t page = occ[i].page;
    index.groups.back().pages.push_back(page);
    index.page_group[page] = static_cast<std::int32_t>(index.groups.size() - 1);
    ++in_group;
    if (i > 0 && in_group == file_count) {
      index.groups.emplace_back();
      in_group = 0;
    }
  }
  for (std::size_t i = 0, g = 0; g < index.groups.size(); ++g) {
    PageGroup& group = index.groups[g];
    group.begin = i;
    while (i < occ.size() && index.page_group[occ[i].page] == static_cast<std::int32_t>(g)) ++i;
    group.end = i;
  }
  for (const auto& group : index.groups) {
    for (std::uint32_t page : group.pages) index.sorted_page_list.push_back(index.pages[page]);
  }
  if (index.sorted_page_list.empty()) {
    // Without any indexed word the page list holds one empty line.
    index.sorted_page_list.emplace_back();
  }
  std::sort(index.sorted_page_list.begin(), index.sorted_page_list.end());
}

}  // namespace

WordIndex build_word_index(RunContext& ctx) {
  Extraction extraction = extract_pages(ctx);
  ctx.screen.line("processed 10%");
  IndexBuild b;
  rank_texts(b, extraction);
  const ColumnOrder columns(b.occ);
  number_occurrences(b, columns);
  ctx.screen.line("processed 20%");
  const auto foreign_pages = read_occurrence_files(b);
  b.id_order = {};
  ctx.screen.line("processed 30%");
  order_by_position(b, columns);
  WordIndex& index = b.index;
  form_page_groups(index, b.occ, ctx.file_count);
  ctx.group_count = static_cast<std::int64_t>(index.groups.size());
  ctx.screen.line("processed 40%");

  // The home index counts: per group, the occurrence lines holding each id.
  index.word_id_counts.assign(index.groups.size(),
                              std::vector<std::uint32_t>(index.words.size(), 0));
  for (const Occurrence& o : b.occ) ++index.word_id_counts[index.page_group[o.page]][o.word];
  for (const auto& [word, page] : foreign_pages) {
    ++index.word_id_counts[index.page_group[page]][word];
  }
  index.occurrences = std::move(b.occ);
  return std::move(index);
}

}  // namespace docbase
