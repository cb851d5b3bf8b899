#include "index/word_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "index/index_files.h"
#include "index/occurrence_files.h"
#include "index/page_scan.h"
#include "index/text_table.h"
#include "platform/large_blocks.h"
#include "run/external_sort.h"
#include "run/records.h"
#include "run/strings.h"
#include "run/text_list.h"
#include "run/work_pool.h"

namespace docbase {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first eight bytes of a text followed by its closing quote, zero-
// padded, as a number that orders like them. No indexed text holds a quote
// (the word scan turns them into apostrophes), so two texts differ within
// their quoted forms, and equal keys mean eight equal leading bytes.
std::uint64_t quoted_prefix_key(std::string_view text) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const unsigned char c = i < text.size()    ? static_cast<unsigned char>(text[i])
                            : i == text.size() ? static_cast<unsigned char>('"')
                                               : 0;
    key = key << 8 | c;
  }
  return key;
}

// The rank of every text of a table in quoted-field byte order; the sort
// compares keys held beside the numbers and reads the texts only on ties.
template <typename Texts>
std::vector<std::uint32_t> quoted_ranks(const Texts& texts) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order(texts.size());
  for (std::uint32_t t = 0; t < texts.size(); ++t) order[t] = {quoted_prefix_key(texts[t]), t};
  std::sort(order.begin(), order.end(), [&texts](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return quoted_field_less(texts[a.second], texts[b.second]);
  });
  std::vector<std::uint32_t> rank(texts.size());
  for (std::uint32_t r = 0; r < order.size(); ++r) rank[order[r].second] = r;
  return rank;
}

// Columns in the order of their six-byte padded texts, each followed by the
// closing quote. Up to 99999 the text starts with a blank, so those come
// first, by number; from 100000 on the texts are bare digits, ordered as
// text: a seven-digit column sorts among the six-digit ones by its leading
// digits, after the one it extends (1000000 right after 100000).
bool column_text_less(std::uint32_t a, std::uint32_t b) {
  if (a < 100000 || b < 100000) return a < b;
  const auto digits = [](std::uint32_t n) {
    int count = 1;
    while (n >= 10) {
      n /= 10;
      ++count;
    }
    return count;
  };
  const int da = digits(a);
  const int db = digits(b);
  std::uint64_t scaled_a = a;
  std::uint64_t scaled_b = b;
  for (int i = da; i < db; ++i) scaled_a *= 10;
  for (int i = db; i < da; ++i) scaled_b *= 10;
  // Equal leading digits: the shorter text meets its closing quote first.
  if (scaled_a == scaled_b) return da < db;
  return scaled_a < scaled_b;
}

// An occurrence by ranks, in the order of the whole record lines sorted by
// word id: folded word, page, line, word as written, column.
struct IdRecord {
  std::uint32_t word_rank, page_rank, line, spelling_rank, column;
};

struct IdLess {
  bool any_long = false;
  bool operator()(const IdRecord& a, const IdRecord& b) const {
    if (a.word_rank != b.word_rank) return a.word_rank < b.word_rank;
    if (a.page_rank != b.page_rank) return a.page_rank < b.page_rank;
    if (a.line != b.line) return a.line < b.line;
    if (a.spelling_rank != b.spelling_rank) return a.spelling_rank < b.spelling_rank;
    if (!any_long) return a.column < b.column;
    return column_text_less(a.column, b.column);
  }
};

// A numbered occurrence, to be put in position order: page, line, column.
struct PositionRecord {
  std::uint32_t page_rank, line, column, spelling, number;
};

struct PositionLess {
  bool any_long = false;
  bool operator()(const PositionRecord& a, const PositionRecord& b) const {
    if (a.page_rank != b.page_rank) return a.page_rank < b.page_rank;
    if (a.line != b.line) return a.line < b.line;
    if (!any_long) return a.column < b.column;
    return column_text_less(a.column, b.column);
  }
};

using IdSorter = ExternalSorter<IdRecord, IdLess, Ties::none>;
using PositionSorter = ExternalSorter<PositionRecord, PositionLess, Ties::none>;

// What a word's occurrence file says about one page that holds the word.
struct PageFact {
  std::uint32_t page_rank, word;
  std::int32_t next_page;
  std::uint32_t last_on_page;
};

struct FactLess {
  bool operator()(const PageFact& a, const PageFact& b) const {
    return a.page_rank != b.page_rank ? a.page_rank < b.page_rank : a.word < b.word;
  }
};

using FactSorter = ExternalSorter<PageFact, FactLess, Ties::none>;

// The words with occurrences by their id numbers, in rising order: the
// numbers grow with the words' order and differ when a word has
// occurrences.
using IdNumbers = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// The words whose ids a text holds: "id" and a leading part of the digit
// run after it, for every length an id can have. An id has eight digits,
// zero-padded, or more without a leading zero.
void ids_in_text(std::string_view text, const IdNumbers& ids, std::vector<std::uint32_t>* found) {
  for (std::size_t at = text.find("id"); at != std::string_view::npos;
       at = text.find("id", at + 1)) {
    const std::size_t first = at + 2;
    std::size_t run = 0;
    while (first + run < text.size() && is_digit(text[first + run])) ++run;
    if (run < 8) continue;
    // No id number reaches 20 digits: the occurrences are counted in 64 bits.
    const std::size_t longest = std::min<std::size_t>(run, 19);
    std::uint64_t value = 0;
    for (std::size_t digits = 1; digits <= longest; ++digits) {
      value = value * 10 + static_cast<std::uint64_t>(text[first + digits - 1] - '0');
      if (digits < 8 || (digits > 8 && text[first] == '0')) continue;
      const auto hit = std::lower_bound(ids.begin(), ids.end(), value,
                                        [](const auto& id, std::uint64_t v) { return id.first < v; });
      if (hit != ids.end() && hit->first == value) found->push_back(hit->second);
    }
  }
}

// The inverse of a rank table.
std::vector<std::uint32_t> by_rank(const std::vector<std::uint32_t>& rank) {
  std::vector<std::uint32_t> items(rank.size());
  for (std::uint32_t i = 0; i < rank.size(); ++i) items[rank[i]] = i;
  return items;
}

// The index while it is built: the tables, ranks and counts, which grow with
// the distinct words and pages only.
struct IndexBuild {
  WordIndex index;
  std::vector<std::uint32_t> spelling_rank, word_rank;
  std::vector<std::uint32_t> page_by_rank, spelling_by_rank;
  std::vector<std::uint64_t> word_count;
  std::vector<std::uint64_t> page_count;
  bool any_long = false;
  // The other words whose ids a spelling holds, as (spelling, word) pairs
  // in spelling order: one flat list, as most spellings hold none.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spelling_holds;
  std::vector<bool> holds_ids;  // per spelling: it has pairs in the list
  // Per word: its occurrence file needs the general reading.
  std::vector<bool> general;
};

// Words compare with ASCII letters folded; every table gets its rank in
// quoted-field order, the three tables side by side.
void rank_texts(IndexBuild& b, Extraction& extraction, WorkPool& pool) {
  WordIndex& index = b.index;
  index.pages = std::move(extraction.pages);
  index.spellings = extraction.spellings.take_texts();
  b.page_count = std::move(extraction.page_count);
  b.any_long = extraction.any_long;
  std::size_t word_total = 0;
  index.spelling_word.resize(index.spellings.size());
  pool.run(3, [&](std::size_t table) {
    if (table == 0) {
      index.page_rank = quoted_ranks(index.pages);
    } else if (table == 1) {
      b.spelling_rank = quoted_ranks(index.spellings);
    } else {
      TextTable folded;
      for (std::size_t s = 0; s < index.spellings.size(); ++s) {
        index.spelling_word[s] = folded.add(lower(index.spellings[s])).first;
      }
      // The lookup goes before the ranking needs its memory.
      const TextList words = folded.take_texts();
      word_total = words.size();
      b.word_rank = quoted_ranks(words);
    }
  });
  b.page_by_rank = by_rank(index.page_rank);
  b.spelling_by_rank = by_rank(b.spelling_rank);
  index.words.resize(word_total);
  b.word_count.assign(word_total, 0);
  for (std::size_t s = 0; s < index.spellings.size(); ++s) {
    b.word_count[index.spelling_word[s]] += extraction.spelling_count[s];
    index.occurrence_count += extraction.spelling_count[s];
  }
}

// Word ids: a word's id number is the number of occurrences of the words
// before it in folded-word order, where its first occurrence stands in the
// id order.
void number_words(IndexBuild& b) {
  WordIndex& index = b.index;
  const std::vector<std::uint32_t> word_by_rank = by_rank(b.word_rank);
  std::uint64_t before = 0;
  for (std::uint32_t w : word_by_rank) {
    IndexedWord& word = index.words[w];
    // A word whose every spelling held "&nbsp;" has no occurrence and no id
    // of its own.
    word.id_number = b.word_count[w] > 0 ? before : 0;
    before += b.word_count[w];
  }
  // Ids of up to 8 digits sort like their numbers, which grow with the
  // folded words' order.
  if (index.occurrence_count < 100000000u) {
    index.id_rank = b.word_rank;
  } else {
    std::vector<std::string> ids;
    for (const IndexedWord& word : index.words) ids.emplace_back(word.id().view());
    index.id_rank = quoted_ranks(ids);
  }
}

// The words whose occurrence files need the general reading: files that
// hold lines of other words (whose word, as written, holds this word's id),
// lines whose word holds "page_", or pages named in unequal lengths.
void find_general_words(IndexBuild& b, const std::vector<std::uint64_t>& spelling_count) {
  const WordIndex& index = b.index;
  IdNumbers id_numbers;
  id_numbers.reserve(index.words.size());
  for (std::uint32_t w : by_rank(b.word_rank)) {
    if (b.word_count[w] > 0) id_numbers.emplace_back(index.words[w].id_number, w);
  }
  bool page_names_alike = true;
  for (const std::string& page : index.pages) {
    page_names_alike = page_names_alike && page.size() == index.pages[0].size();
  }
  b.general.assign(index.words.size(), !page_names_alike);
  b.holds_ids.assign(index.spellings.size(), false);
  std::vector<std::uint32_t> found;
  for (std::size_t s = 0; s < index.spellings.size(); ++s) {
    if (spelling_count[s] == 0) continue;
    const std::uint32_t own = index.spelling_word[s];
    if (index.spellings[s].find("page_") != std::string::npos) b.general[own] = true;
    found.clear();
    ids_in_text(index.spellings[s], id_numbers, &found);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (std::uint32_t w : found) {
      if (w == own) continue;
      b.spelling_holds.emplace_back(static_cast<std::uint32_t>(s), w);
      b.holds_ids[s] = true;
      b.general[w] = true;
    }
  }
}

// Page groups: the pages that hold words, in page order, file_count pages to
// a group; a group that has just filled up opens the next, which may stay
// empty. The first page of all is never tested, so with file_count 1 every
// page falls into group 1.
void form_page_groups(IndexBuild& b, std::int64_t file_count) {
  WordIndex& index = b.index;
  index.page_group.assign(index.pages.size(), -1);
  index.groups.emplace_back();
  std::int64_t in_group = 0;
  bool first = true;
  for (std::uint32_t page : b.page_by_rank) {
    if (b.page_count[page] == 0) continue;
    index.groups.back().pages.push_back(page);
    index.groups.back().occurrence_count += b.page_count[page];
    index.page_group[page] = static_cast<std::int32_t>(index.groups.size() - 1);
    ++in_group;
    if (!first && in_group == file_count) {
      index.groups.emplace_back();
      in_group = 0;
    }
    first = false;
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

// A line of a word's occurrence file that needs the general reading.
struct FileLine {
  std::uint32_t file_word;  // whose occurrence file holds the line
  IdRecord line;
};

// The lines file by file, each file's own and foreign lines in id order.
struct FileLineLess {
  IdLess id_less;
  bool operator()(const FileLine& x, const FileLine& y) const {
    return x.file_word != y.file_word ? x.file_word < y.file_word : id_less(x.line, y.line);
  }
};

// No two lines of one file are the same occurrence.
using FileLineSorter = ExternalSorter<FileLine, FileLineLess, Ties::none>;

// The general reading of the occurrence files of the words that need it:
// each file's lines searched for page names; one fact per page that holds
// the word.
void settle_general_words(IndexBuild& b, RecordStream<FileLine>& lines, FactSorter& facts) {
  const WordIndex& index = b.index;
  TextMap<std::uint32_t> page_numbers;
  for (std::uint32_t p = 0; p < index.pages.size(); ++p) page_numbers.emplace(index.pages[p], p);
  std::string text;
  std::vector<std::uint32_t> own_pages;
  FileLine l;
  bool more = lines.next(l);
  while (more) {
    const std::uint32_t w = l.file_word;
    OccurrenceFileScan scan;
    own_pages.clear();
    for (; more && l.file_word == w; more = lines.next(l)) {
      const IdRecord& r = l.line;
      const std::uint32_t page = b.page_by_rank[r.page_rank];
      const std::uint32_t spelling = b.spelling_by_rank[r.spelling_rank];
      const std::uint32_t line_word = index.spelling_word[spelling];
      if (line_word == w && (own_pages.empty() || own_pages.back() != page)) {
        own_pages.push_back(page);
      }
      text.clear();
      append_record(text, {index.pages[page], pad_left(r.line, 10), pad_left(r.column, 6),
                                index.spellings[spelling], index.words[line_word].id()});
      text.resize(text.size() - 2);  // the line end
      scan.add_line(text);
    }
    for (std::uint32_t page : own_pages) {
      const auto next = page_numbers.find(scan.next_page(index.pages[page]));
      facts.add({index.page_rank[page], w,
                 next == page_numbers.end() ? -1 : static_cast<std::int32_t>(next->second),
                 static_cast<std::uint32_t>(scan.last_occurrence_on_page(index.pages[page]))});
    }
  }
}

// An occurrence by ranks, as the id order compares it.
IdRecord id_record(const IndexBuild& b, const FoundWord& f, std::uint32_t word) {
  return {b.word_rank[word], b.index.page_rank[f.page], f.line, b.spelling_rank[f.spelling],
          f.column};
}

// The lines of the occurrence files that need the general reading that an
// occurrence makes, and its foreign lines' counts.
void add_general_lines(IndexBuild& b, const FoundWord& f, std::uint32_t word,
                       FileLineSorter& general_lines) {
  if (!b.general[word] && !b.holds_ids[f.spelling]) return;
  WordIndex& index = b.index;
  const IdRecord r = id_record(b, f, word);
  if (b.general[word]) general_lines.add({word, r});
  if (!b.holds_ids[f.spelling]) return;
  const auto holds = std::equal_range(b.spelling_holds.begin(), b.spelling_holds.end(),
                                      std::make_pair(f.spelling, std::uint32_t{0}),
                                      [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto hold = holds.first; hold != holds.second; ++hold) {
    const std::uint32_t other = hold->second;
    general_lines.add({other, r});
    const auto group = static_cast<std::uint64_t>(index.page_group[f.page]);
    ++index.foreign_lines[(group << 32) | other];
  }
}

// The general lines are all given: what the page scan found holds no more
// ids to look for.
void finish_general_lines(IndexBuild& b, FileLineSorter& general_lines) {
  general_lines.finish();
  b.spelling_holds = {};
  b.holds_ids = {};
}

// The occurrences in id order, from the page scan's spool; on the way, the
// general lines.
void sort_by_id(IndexBuild& b, Spool<FoundWord>& found, IdSorter& by_id,
                FileLineSorter& general_lines) {
  FoundWord f;
  while (found.next(f)) {
    const std::uint32_t w = b.index.spelling_word[f.spelling];
    by_id.add(id_record(b, f, w));
    add_general_lines(b, f, w, general_lines);
  }
  by_id.finish();
  finish_general_lines(b, general_lines);
}

// Where pages, lines and columns come in the order of the id records (page
// names that sort as they are numbered, columns below a million), the
// occurrences need no sorting: a word's occurrences count along the pages
// in scan order. Its facts for a page follow from its count when it
// reaches a later page, and at the end. On the way, the general lines.
void count_in_scan_order(IndexBuild& b, Spool<FoundWord>& found, FileLineSorter& general_lines,
                         FactSorter& facts) {
  const WordIndex& index = b.index;
  std::vector<std::uint32_t> counted(index.words.size(), 0);
  std::vector<std::uint32_t> last_page(index.words.size(), kNone);
  const auto add_fact = [&](std::uint32_t w, std::int32_t next_page) {
    facts.add({index.page_rank[last_page[w]], w, next_page, counted[w]});
  };
  // An occurrence's word, then the word's count and last page, fetched
  // ahead: the words come in no order of their tables.
  struct CountFetch {
    const std::vector<std::uint32_t>* spelling_word;
    const std::uint32_t* counted;
    const std::uint32_t* last_page;
    void early(const FoundWord& f) const { fetch_soon(&(*spelling_word)[f.spelling]); }
    void late(const FoundWord& f) const {
      const std::uint32_t w = (*spelling_word)[f.spelling];
      fetch_soon(&counted[w]);
      fetch_soon(&last_page[w]);
    }
  };
  RecordsAhead<FoundWord, CountFetch> ahead(
      found, CountFetch{&index.spelling_word, counted.data(), last_page.data()});
  FoundWord f;
  while (ahead.next(f)) {
    const std::uint32_t w = index.spelling_word[f.spelling];
    add_general_lines(b, f, w, general_lines);
    // The general reading settles a general word's facts.
    if (!b.general[w] && last_page[w] != f.page) {
      if (last_page[w] != kNone) {
        // The next page counts only when its name is greater.
        const bool greater = index.pages[last_page[w]] < index.pages[f.page];
        add_fact(w, greater ? static_cast<std::int32_t>(f.page) : -1);
      }
      last_page[w] = f.page;
    }
    ++counted[w];
  }
  for (std::uint32_t w = 0; w < index.words.size(); ++w) {
    if (last_page[w] != kNone) add_fact(w, -1);
  }
  finish_general_lines(b, general_lines);
}

// The page scan's occurrences one line at a time.
class FoundLines {
 public:
  explicit FoundLines(RecordStream<FoundWord>& found) : found_(found) {
    more_ = found_.next(ahead_);
  }
  // The next line's occurrences, in column order; false at the end.
  bool next(std::vector<FoundWord>& line) {
    line.clear();
    if (!more_) return false;
    const FoundWord first = ahead_;
    do {
      line.push_back(ahead_);
      more_ = found_.next(ahead_);
    } while (more_ && ahead_.page == first.page && ahead_.line == first.line);
    return true;
  }

 private:
  RecordStream<FoundWord>& found_;
  FoundWord ahead_{};
  bool more_ = false;
};

// The page scan's occurrences read again where the scan order is the
// position order, each with its occurrence number: a word counts on from
// its occurrences before the line, within the line along its spellings in
// id order, and for one spelling along the columns.
class NumberedFoundWords : public RecordStream<PositionRecord> {
 public:
  // found is rewound.
  NumberedFoundWords(std::unique_ptr<Spool<FoundWord>> found,
                     std::vector<std::uint32_t> spelling_word,
                     std::vector<std::uint32_t> spelling_rank, std::size_t word_count)
      : found_(std::move(found)),
        lines_(*found_),
        spelling_word_(std::move(spelling_word)),
        spelling_rank_(std::move(spelling_rank)),
        counted_(word_count, 0) {}

  bool next(PositionRecord& out) override {
    if (at_ == line_.size()) {
      if (!lines_.next(line_)) return false;
      number_line();
      at_ = 0;
    }
    const FoundWord& f = line_[at_];
    out = {f.page, f.line, f.column, f.spelling, numbers_[at_]};
    ++at_;
    return true;
  }

 private:
  void number_line() {
    // A line's spellings are scattered over tables larger than the cache:
    // all fetched at once, then used.
    for (const FoundWord& f : line_) {
      fetch_soon(&spelling_rank_[f.spelling]);
      fetch_soon(&spelling_word_[f.spelling]);
    }
    for (const FoundWord& f : line_) fetch_soon(&counted_[spelling_word_[f.spelling]]);
    order_.resize(line_.size());
    for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // By spelling rank, then column (the place in the line).
    std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
      const std::uint32_t rank_a = spelling_rank_[line_[a].spelling];
      const std::uint32_t rank_b = spelling_rank_[line_[b].spelling];
      return rank_a != rank_b ? rank_a < rank_b : a < b;
    });
    numbers_.resize(line_.size());
    for (std::uint32_t i : order_) numbers_[i] = ++counted_[spelling_word_[line_[i].spelling]];
  }

  std::unique_ptr<Spool<FoundWord>> found_;
  FoundLines lines_;
  std::vector<std::uint32_t> spelling_word_;
  std::vector<std::uint32_t> spelling_rank_;
  std::vector<std::uint32_t> counted_;  // per word: its occurrences so far
  std::vector<FoundWord> line_;
  std::vector<std::uint32_t> order_;
  std::vector<std::uint32_t> numbers_;
  std::size_t at_ = 0;
};

// Occurrence numbers count along each word in id order; a word whose file
// holds only its own lines has each page's lines in one run: the next page
// follows the run when its name is greater, and the run's end is the last
// occurrence on the page.
void number_occurrences(IndexBuild& b, IdSorter& by_id,
                        PositionSorter& by_position,
                        FactSorter& facts) {
  const WordIndex& index = b.index;
  IdRecord r;
  std::uint32_t word = kNone;
  std::uint32_t number = 0;
  bool run_open = false;
  PageFact run{};
  const auto end_run = [&](std::int32_t next_page) {
    if (!run_open) return;
    run.next_page = next_page;
    facts.add(run);
    run_open = false;
  };
  while (by_id.next(r)) {
    const std::uint32_t spelling = b.spelling_by_rank[r.spelling_rank];
    const std::uint32_t w = index.spelling_word[spelling];
    if (w != word) {
      end_run(-1);
      word = w;
      number = 0;
    }
    ++number;
    if (!b.general[w]) {
      if (run_open && run.page_rank != r.page_rank) {
        const std::uint32_t page = b.page_by_rank[run.page_rank];
        const std::uint32_t after = b.page_by_rank[r.page_rank];
        end_run(index.pages[page] < index.pages[after] ? static_cast<std::int32_t>(after) : -1);
      }
      if (!run_open) {
        run = PageFact{r.page_rank, w, -1, 0};
        run_open = true;
      }
      run.last_on_page = number;
    }
    by_position.add({r.page_rank, r.line, r.column, spelling, number});
  }
  end_run(-1);
  by_position.finish();
  facts.finish();
}

// The occurrences in position order, each with its word's facts for its page.
class PositionStream : public RecordStream<Occurrence> {
 public:
  PositionStream(std::vector<std::uint32_t> spelling_word, std::vector<std::uint32_t> page_by_rank,
                 std::unique_ptr<RecordStream<PositionRecord>> by_position,
                 std::unique_ptr<FactSorter> facts)
      : spelling_word_(std::move(spelling_word)),
        page_by_rank_(std::move(page_by_rank)),
        by_position_(std::move(by_position)),
        facts_(std::move(facts)),
        facts_of_(spelling_word_.empty() ? 0 : *std::max_element(spelling_word_.begin(),
                                                                 spelling_word_.end()) + 1),
        records_ahead_(*by_position_, FactFetch{this}) {
    fact_ahead_ = facts_->next(ahead_);
  }

  bool next(Occurrence& out) override {
    PositionRecord r;
    if (!records_ahead_.next(r)) return false;
    if (!page_open_ || r.page_rank != page_rank_) {
      page_open_ = true;
      page_rank_ = r.page_rank;
      while (fact_ahead_ && ahead_.page_rank <= page_rank_) {
        if (ahead_.page_rank == page_rank_) {
          facts_of_[ahead_.word] = {page_rank_, ahead_.next_page, ahead_.last_on_page};
        }
        fact_ahead_ = facts_->next(ahead_);
      }
    }
    out.page = page_by_rank_[r.page_rank];
    out.spelling = r.spelling;
    out.line = r.line;
    out.column = r.column;
    out.word = spelling_word_[r.spelling];
    out.number = r.number;
    const WordFacts& facts = facts_of_[out.word];
    if (facts.page_rank != page_rank_) throw std::logic_error("occurrence without page facts");
    out.next_page = facts.next_page;
    out.last_on_page = facts.last_on_page;
    return true;
  }

 private:
  std::vector<std::uint32_t> spelling_word_;
  std::vector<std::uint32_t> page_by_rank_;
  std::unique_ptr<RecordStream<PositionRecord>> by_position_;
  std::unique_ptr<FactSorter> facts_;
  bool fact_ahead_ = false;
  PageFact ahead_{};
  bool page_open_ = false;
  std::uint32_t page_rank_ = 0;
  // Per word: its facts for the page they name, the current one when they
  // are the word's facts for it (one record, so that a word costs one
  // memory access).
  struct WordFacts {
    std::uint32_t page_rank = kNone;
    std::int32_t next_page = -1;
    std::uint32_t last_on_page = 0;
  };
  std::vector<WordFacts> facts_of_;
  // A record's word, then the word's facts, fetched ahead.
  struct FactFetch {
    const PositionStream* stream;
    void early(const PositionRecord& r) const { fetch_soon(&stream->spelling_word_[r.spelling]); }
    void late(const PositionRecord& r) const {
      fetch_soon(&stream->facts_of_[stream->spelling_word_[r.spelling]]);
    }
  };
  RecordsAhead<PositionRecord, FactFetch> records_ahead_;
};

}  // namespace

bool quoted_field_less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // memcmp compares as unsigned bytes.
  const int common = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (common != 0) return common < 0;
  if (a.size() == b.size()) return false;
  // The shorter text meets its closing quote where the longer goes on.
  if (a.size() < b.size()) return '"' < static_cast<unsigned char>(b[n]);
  return static_cast<unsigned char>(a[n]) < '"';
}

WordIndex build_word_index(RunContext& ctx, std::int64_t file_count) {
  auto files = std::make_unique<SpillFiles>(ctx.fs);
  const MemoryBudget& budget = ctx.budget;
  WorkPool pool(ctx.jobs);
  IndexBuild b;
  std::vector<std::uint64_t> spelling_count;
  std::unique_ptr<IdSorter> by_id;
  std::unique_ptr<PositionSorter> by_position;
  // Where the scan order is the position order, the scan's own spool.
  std::unique_ptr<Spool<FoundWord>> in_scan_order;
  auto facts = std::make_unique<FactSorter>(*files, budget.page_facts());
  facts->share_work(&pool);
  {
    Extraction extraction(*files, budget.page_scan());
    extract_pages(ctx, extraction, *files, budget.page_scan(), pool);
    report_progress(ctx, 10);
    // The pages' word tables were freed on the scanning threads, the
    // folded words' lookup on a ranking one.
    give_back_free_heap();
    rank_texts(b, extraction, pool);
    give_back_free_heap();
    spelling_count = std::move(extraction.spelling_count);
    number_words(b);
    find_general_words(b, spelling_count);
    spelling_count = {};
    b.word_count = {};
    form_page_groups(b, file_count);
    FileLineSorter general_lines(*files, budget.general_lines(),
                                 FileLineLess{IdLess{b.any_long}});
    general_lines.share_work(&pool);
    bool pages_in_scan_order = true;
    for (std::uint32_t p = 0; p < b.index.pages.size(); ++p) {
      pages_in_scan_order = pages_in_scan_order && b.index.page_rank[p] == p;
    }
    // A line's occurrences are numbered together: so many at most.
    constexpr std::uint64_t kMostNumberedInLine = 1u << 16;
    if (pages_in_scan_order && !b.any_long && extraction.most_in_line <= kMostNumberedInLine) {
      count_in_scan_order(b, *extraction.found, general_lines, *facts);
      in_scan_order = std::move(extraction.found);
    } else {
      by_id = std::make_unique<IdSorter>(*files, budget.id_sort(), IdLess{b.any_long});
      by_position = std::make_unique<PositionSorter>(*files, budget.position_sort(),
                                                     PositionLess{b.any_long});
      by_id->share_work(&pool);
      by_position->share_work(&pool);
      sort_by_id(b, *extraction.found, *by_id, general_lines);
    }
    report_progress(ctx, 20);
    settle_general_words(b, general_lines, *facts);
  }
  report_progress(ctx, 30);
  std::unique_ptr<RecordStream<PositionRecord>> numbered;
  if (in_scan_order) {
    facts->finish();
    in_scan_order->rewind();
    numbered = std::make_unique<NumberedFoundWords>(std::move(in_scan_order),
                                                    b.index.spelling_word,
                                                    std::move(b.spelling_rank),
                                                    b.index.words.size());
  } else {
    number_occurrences(b, *by_id, *by_position, *facts);
    by_id.reset();
    // Sorted: from here on the sorter only merges what it holds.
    by_position->share_work(nullptr);
    numbered = std::move(by_position);
  }
  facts->share_work(nullptr);
  report_progress(ctx, 40);
  WordIndex index = std::move(b.index);
  index.spill_files = std::move(files);
  index.occurrences = std::make_unique<PositionStream>(
      index.spelling_word, std::move(b.page_by_rank), std::move(numbered), std::move(facts));
  return index;
}

}  // namespace docbase
