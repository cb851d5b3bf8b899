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

// A line of another word held in a word's occurrence file, because the line
// holds this word's id in its text.
struct ForeignLine {
  std::uint32_t word;       // whose occurrence file holds the line
  std::uint32_t position;   // the line's occurrence, in id order
};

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

WordIndex build_word_index(RunContext& ctx) {
  Extraction extraction = extract_pages(ctx);
  ctx.screen.line("processed 10%");

  WordIndex index;
  index.pages = std::move(extraction.pages);
  index.spellings = std::move(extraction.spellings.texts);
  extraction.spellings.numbers.clear();
  std::vector<Occurrence>& occ = extraction.occurrences;

  // Words compare with ASCII letters folded.
  TextTable folded;
  std::vector<std::uint32_t> spelling_word(index.spellings.size());
  for (std::size_t s = 0; s < index.spellings.size(); ++s) {
    spelling_word[s] = folded.add(lower(index.spellings[s])).first;
  }
  for (Occurrence& o : occ) o.word = spelling_word[o.spelling];

  const std::vector<std::uint32_t> page_rank = quoted_ranks(index.pages);
  const std::vector<std::uint32_t> spelling_rank = quoted_ranks(index.spellings);
  const std::vector<std::uint32_t> word_rank = quoted_ranks(folded.texts);
  const ColumnOrder columns(occ);

  // The id order: folded word, page, line, word as written, column. Each
  // word's id number is the position of its first occurrence there; the
  // occurrence numbers count along it.
  const std::vector<std::uint32_t> id_order =
      id_ordered(occ, word_rank, page_rank, spelling_rank, columns);
  ctx.screen.line("processed 20%");

  index.words.resize(folded.texts.size());
  std::vector<std::uint32_t> first_position(folded.texts.size(), 0);
  std::vector<std::uint32_t> occurrence_count(folded.texts.size(), 0);
  for (std::uint32_t p = 0; p < id_order.size(); ++p) {
    Occurrence& o = occ[id_order[p]];
    if (occurrence_count[o.word] == 0) first_position[o.word] = p;
    o.number = ++occurrence_count[o.word];
  }
  TextMap<std::uint32_t> id_numbers;
  for (std::uint32_t w = 0; w < index.words.size(); ++w) {
    index.words[w].id_number = first_position[w];
    index.words[w].id = word_id_text(first_position[w]);
    // A word whose every spelling held "&nbsp;" has no occurrence and no id.
    if (occurrence_count[w] > 0) id_numbers.emplace(index.words[w].id, w);
  }
  folded = TextTable{};
  // Ids of up to 8 digits sort like their numbers, which grow with the
  // folded words' order.
  if (id_order.size() < 100000000u) {
    index.id_rank.resize(index.words.size());
    for (std::uint32_t w = 0; w < index.words.size(); ++w) index.id_rank[w] = word_rank[w];
  } else {
    std::vector<std::string> ids;
    for (const IndexedWord& word : index.words) ids.push_back(word.id);
    index.id_rank = quoted_ranks(ids);
  }

  // Lines that hold another word's id: the spellings whose text holds one.
  std::vector<std::vector<std::uint32_t>> spelling_holds(index.spellings.size());
  std::vector<bool> spelling_names_page(index.spellings.size(), false);
  std::vector<std::uint32_t> found;
  for (std::size_t s = 0; s < index.spellings.size(); ++s) {
    const std::string& text = index.spellings[s];
    spelling_names_page[s] = text.find("page_") != std::string::npos;
    found.clear();
    ids_in_text(text, id_numbers, &found);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (std::uint32_t w : found) {
      if (w != spelling_word[s]) spelling_holds[s].push_back(w);
    }
  }
  std::vector<ForeignLine> foreign;
  for (std::uint32_t p = 0; p < id_order.size(); ++p) {
    for (std::uint32_t w : spelling_holds[occ[id_order[p]].spelling]) foreign.push_back({w, p});
  }
  std::sort(foreign.begin(), foreign.end(), [](const ForeignLine& a, const ForeignLine& b) {
    return a.word != b.word ? a.word < b.word : a.position < b.position;
  });

  // Each word's occurrence file and what it tells the word's pages: the next
  // page and the last occurrence in the first run of lines naming the page.
  bool page_names_alike = true;
  for (const std::string& page : index.pages) {
    page_names_alike = page_names_alike && page.size() == index.pages.front().size();
  }
  TextMap<std::uint32_t> page_numbers;
  for (std::uint32_t p = 0; p < index.pages.size(); ++p) page_numbers.emplace(index.pages[p], p);
  std::string line;
  std::size_t next_foreign = 0;
  for (std::uint32_t w = 0; w < index.words.size(); ++w) {
    const std::uint32_t begin = first_position[w];
    const std::uint32_t end = begin + occurrence_count[w];
    const std::size_t foreign_begin = next_foreign;
    while (next_foreign < foreign.size() && foreign[next_foreign].word == w) ++next_foreign;
    bool plain = page_names_alike && foreign_begin == next_foreign;
    for (std::uint32_t p = begin; plain && p < end; ++p) {
      plain = !spelling_names_page[occ[id_order[p]].spelling];
    }
    if (plain) {
      // The file is the word's own lines, each page's lines in one run.
      for (std::uint32_t p = begin; p < end;) {
        const std::uint32_t page = occ[id_order[p]].page;
        std::uint32_t run_end = p;
        while (run_end < end && occ[id_order[run_end]].page == page) ++run_end;
        std::int32_t next = -1;
        if (run_end < end) {
          const std::uint32_t after = occ[id_order[run_end]].page;
          if (index.pages[page] < index.pages[after]) next = static_cast<std::int32_t>(after);
        }
        for (std::uint32_t q = p; q < run_end; ++q) {
          Occurrence& o = occ[id_order[q]];
          o.next_page = next;
          o.last_on_page = run_end - begin;
        }
        p = run_end;
      }
      continue;
    }
    // The general reading: the file's lines in id order, the word's own and
    // the foreign ones merged, each searched for page names.
    OccurrenceFileScan scan;
    std::size_t f = foreign_begin;
    for (std::uint32_t p = begin; p < end || f < next_foreign;) {
      std::uint32_t at;
      if (f < next_foreign && (p >= end || foreign[f].position < p)) {
        at = foreign[f++].position;
      } else {
        at = p++;
      }
      const Occurrence& o = occ[id_order[at]];
      line.clear();
      append_record_line(line, {index.pages[o.page], pad_left(o.line, 10), pad_left(o.column, 6),
                                index.spellings[o.spelling], index.words[o.word].id});
      line.resize(line.size() - 2);  // the line end
      scan.add_line(line);
    }
    for (std::uint32_t p = begin; p < end; ++p) {
      Occurrence& o = occ[id_order[p]];
      const std::string next = scan.next_page(index.pages[o.page]);
      const auto hit = page_numbers.find(next);
      o.next_page = hit == page_numbers.end() ? -1 : static_cast<std::int32_t>(hit->second);
      o.last_on_page = static_cast<std::uint32_t>(scan.last_occurrence_on_page(index.pages[o.page]));
    }
  }
  // The foreign lines count by their pages from here on.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> foreign_pages;  // word, page
  foreign_pages.reserve(foreign.size());
  for (const ForeignLine& f : foreign) foreign_pages.emplace_back(f.word, occ[id_order[f.position]].page);
  foreign = {};
  ctx.screen.line("processed 30%");

  // The position order: page, line, column.
  std::vector<ColumnKey> column_keys;
  if (columns.any_long) {
    column_keys.reserve(occ.size());
    for (const Occurrence& o : occ) column_keys.push_back(columns.key(o.column));
  }
  const auto column_key = [&](std::uint32_t i) -> ColumnKey {
    return columns.any_long ? column_keys[i] : occ[i].column;
  };
  const auto by_position = [&](std::uint32_t x, std::uint32_t y) {
    const Occurrence& a = occ[x];
    const Occurrence& b = occ[y];
    if (a.page != b.page) return page_rank[a.page] < page_rank[b.page];
    if (a.line != b.line) return a.line < b.line;
    return column_key(x) < column_key(y);
  };
  std::vector<std::uint32_t> order(occ.size());
  std::iota(order.begin(), order.end(), 0u);
  if (!std::is_sorted(order.begin(), order.end(), by_position)) {
    std::stable_sort(order.begin(), order.end(), by_position);
    std::vector<Occurrence> sorted;
    sorted.reserve(occ.size());
    for (std::uint32_t i : order) sorted.push_back(occ[i]);
    occ = std::move(sorted);
  }
  order = {};
  column_keys = {};

  // Page groups: the pages that hold words, in page order, file_count pages
  // to a group; a group that has just filled up opens the next, which may
  // stay empty.
  index.page_group.assign(index.pages.size(), -1);
  index.groups.emplace_back();
  std::int64_t in_group = 0;
  bool first_page = true;
  for (std::size_t i = 0; i < occ.size(); ++i) {
    if (i > 0 && occ[i].page == occ[i - 1].page) continue;
    const std::uint32_t page = occ[i].page;
    index.groups.back().pages.push_back(page);
    index.page_group[page] = static_cast<std::int32_t>(index.groups.size() - 1);
    ++in_group;
    if (!first_page && in_group == ctx.file_count) {
      index.groups.emplace_back();
      in_group = 0;
    }
    first_page = false;
  }
  for (std::size_t i = 0, g = 0; g < index.groups.size(); ++g) {
    PageGroup& group = index.groups[g];
    group.begin = i;
    while (i < occ.size() && index.page_group[occ[i].page] == static_cast<std::int32_t>(g)) ++i;
    group.end = i;
  }
  ctx.group_count = static_cast<std::int64_t>(index.groups.size());
  for (const auto& group : index.groups) {
    for (std::uint32_t page : group.pages) index.sorted_page_list.push_back(index.pages[page]);
  }
  if (index.sorted_page_list.empty()) {
    // Without any indexed word the page list holds one empty line.
    index.sorted_page_list.emplace_back();
  }
  std::sort(index.sorted_page_list.begin(), index.sorted_page_list.end());

  // The home index counts: per group, the occurrence lines holding each id.
  ctx.screen.line("processed 40%");
  index.word_id_counts.assign(index.groups.size(),
                              std::vector<std::uint32_t>(index.words.size(), 0));
  for (const Occurrence& o : occ) ++index.word_id_counts[index.page_group[o.page]][o.word];
  for (const auto& [word, page] : foreign_pages) {
    ++index.word_id_counts[index.page_group[page]][word];
  }
  index.occurrences = std::move(occ);
  return index;
}

}  // namespace docbase
