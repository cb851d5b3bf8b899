// The word index of a run, held in memory: every indexed word occurrence of
// the numbered pages, with its word id, occurrence number, next page and
// page group, computed as the described lists (sorted records, occurrence
// files found by substring search, page groups) would give them, without
// writing those lists.
//
// Orders follow whole record lines compared byte by byte: a text field is
// followed by its closing quote (byte 34), so "end" sorts after "end!";
// numbers are blank- or zero-padded texts, so a column of seven digits sorts
// as text beside the six-digit ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/context.h"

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

// A distinct word after ASCII case folding.
struct IndexedWord {
  std::string id;  // "id" and the id number, zero-padded to 8 digits
  std::uint64_t id_number = 0;
};

// One page group: a run of pages in page order, and its occurrences.
struct PageGroup {
  std::vector<std::uint32_t> pages;
  std::size_t begin = 0;  // into WordIndex::occurrences
  std::size_t end = 0;
};

struct WordIndex {
  std::vector<std::string> pages;      // numbered page names, lowered, in listing order
  std::vector<std::string> spellings;  // every distinct word as written
  std::vector<IndexedWord> words;
  std::vector<std::uint32_t> id_rank;  // per word: its place in the order of the id texts
  // Every occurrence, by page, line and column (the position order).
  std::vector<Occurrence> occurrences;
  std::vector<PageGroup> groups;       // groups 1 to group_count
  std::vector<std::int32_t> page_group;  // page -> 0-based group, -1 for none
  // Every page that holds indexed words, in byte order.
  std::vector<std::string> sorted_page_list;
  // Per group, the number of its occurrence lines that hold each word id
  // (an occurrence line holds its own word's id, and the id of any word
  // whose id text it contains): word_id_counts[g][word].
  std::vector<std::vector<std::uint32_t>> word_id_counts;
};

// Byte order of two texts as quoted record fields: each followed by a
// double quote.
bool quoted_field_less(std::string_view a, std::string_view b);

// "id" and n zero-padded to 8 digits (more digits when n needs them).
std::string word_id_text(std::uint64_t n);

// Reads the numbered pages (listed into dir_02.txt) and builds the index,
// writing the progress lines from "processed 1%" to "processed 40%" and
// setting ctx.group_count.
WordIndex build_word_index(RunContext& ctx);

}  // namespace docbase
