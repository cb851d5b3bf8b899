// The word index of a run: every indexed word occurrence of the numbered
// pages, with its word id, occurrence number, next page and page group,
// computed as the file-based reading of the index (sorted record files,
// occurrence files found by substring search, page group files) would give
// them, without writing those files.
//
// Memory stays within the run's budget: the occurrences pass through
// spools and external sorts (temporary files above the budget) and come
// out as one stream in position order. Where the page scan's order is
// already that order (page names that sort as they are numbered, columns
// below a million), the occurrences are counted along it instead of sorted
// by word id and back, and the scan's spool is read a second time. What is held in memory grows with
// the distinct words and pages, not with the occurrences: the spellings,
// folded words and their ids, ranks and counts, and which words' occurrence
// files need the general reading (their lines pass through a sort too).
//
// Orders follow whole record lines compared byte by byte: a text field is
// followed by its closing quote (byte 34), so "end" sorts after "end!";
// numbers are blank- or zero-padded texts, so a column of seven digits sorts
// as text beside the six-digit ones.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "run/external_sort.h"
#include "run/records_ahead.h"
#include "run/strings.h"
#include "run/context.h"
#include "run/text_list.h"

namespace docbase {

// One indexed word on a page.
struct Occurrence {
  std::uint32_t page = 0;       // into WordIndex::pages
  std::uint32_t spelling = 0;   // into WordIndex::spellings: the word as written
  std::uint32_t line = 0;       // 1-based line of the page file
  std::uint32_t column = 0;     // 1-based byte of the word's first byte
  std::uint32_t word = 0;       // into WordIndex::words: the word with ASCII case folded
  std::uint32_t number = 0;     // occurrence number among all occurrences of the word
  std::int32_t next_page = -1;  // the next page that holds the word, or -1
  std::uint32_t last_on_page = 0;  // last occurrence in the first run naming this page
};

// A word id as text: "id" and the id number, zero-padded to 8 digits (more
// digits when the number needs them). Made where it is written rather than
// kept beside each of the run's words.
class WordIdText {
 public:
  explicit WordIdText(std::uint64_t number) {
    const DecimalText decimal(number, 8);
    const std::string_view digits = decimal;
    text_[0] = 'i';
    text_[1] = 'd';
    copy_piece(text_ + 2, digits);
    size_ = static_cast<std::uint8_t>(2 + digits.size());
  }
  operator std::string_view() const { return {text_, size_}; }
  std::string_view view() const { return {text_, size_}; }

 private:
  char text_[2 + 20];
  std::uint8_t size_;
};

// A distinct word after ASCII case folding.
struct IndexedWord {
  std::uint64_t id_number = 0;
  WordIdText id() const { return WordIdText(id_number); }
};

// One page group: a run of pages in page order.
struct PageGroup {
  std::vector<std::uint32_t> pages;
  std::uint64_t occurrence_count = 0;
};

struct WordIndex {
  std::vector<std::string> pages;      // numbered page names, lowered, in listing order
  TextList spellings;  // every distinct word as written
  std::vector<std::uint32_t> spelling_word;  // spelling -> folded word
  std::vector<IndexedWord> words;
  std::vector<std::uint32_t> id_rank;  // per word: its place in the order of the id texts
  std::vector<std::uint32_t> page_rank;  // per page: its place in page order
  std::vector<PageGroup> groups;       // groups 1 to group_count()
  std::vector<std::int32_t> page_group;  // page -> 0-based group, -1 for none
  // Every page that holds indexed words, in byte order.
  std::vector<std::string> sorted_page_list;
  std::uint64_t occurrence_count = 0;
  // Lines of other words' occurrences that hold a word's id, by group and
  // word ((group << 32) | word): with the word's own lines they make the
  // home index counts.
  std::unordered_map<std::uint64_t, std::uint32_t> foreign_lines;

  // Temporary files of the stream below; declared first, so they outlive it.
  std::unique_ptr<SpillFiles> spill_files;
  // Every occurrence, in position order (page, line, column): group after
  // group, each groups[g].occurrence_count long. Read once.
  std::unique_ptr<RecordStream<Occurrence>> occurrences;

  std::int64_t group_count() const { return static_cast<std::int64_t>(groups.size()); }
  std::uint32_t foreign_line_count(std::size_t group, std::uint32_t word) const {
    const auto found = foreign_lines.find((static_cast<std::uint64_t>(group) << 32) | word);
    return found == foreign_lines.end() ? 0 : found->second;
  }
  // Ends the stream and removes its temporary files.
  void close() {
    occurrences.reset();
    spill_files.reset();
  }
};

// A record's word and its spelling's reference fetched as it comes in,
// the spelling's bytes once the reference is there: for any record that
// names a word and a spelling.
struct SpellingFetch {
  const WordIndex* index;
  template <typename Record>
  void early(const Record& r) const {
    fetch_soon(&index->words[r.word]);
    index->spellings.prefetch_reference(r.spelling);
  }
  template <typename Record>
  void late(const Record& r) const {
    index->spellings.prefetch_text(r.spelling);
  }
};

// Occurrences for the pages that write their words.
class OccurrencesAhead : public RecordsAhead<Occurrence, SpellingFetch> {
 public:
  OccurrencesAhead(RecordStream<Occurrence>& source, const WordIndex& index)
      : RecordsAhead(source, SpellingFetch{&index}) {}
};

// The first column wider than its six-byte field: from here on columns no
// longer sort as numbers.
inline constexpr std::uint32_t kFirstWideColumn = 1000000;

// Byte order of two texts as quoted record fields: each followed by a
// double quote.
bool quoted_field_less(std::string_view a, std::string_view b);


// Reads the numbered pages (listed into dir_02.txt) and builds the index,
// writing the progress lines from "processed 1%" to "processed 40%". The
// pages with words go into groups of file_count pages (the number of
// texts).
WordIndex build_word_index(RunContext& ctx, std::int64_t file_count);

}  // namespace docbase
