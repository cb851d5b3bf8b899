// The last occurrence of a word in the first run of lines of its occurrence
// file that name a page: the number the "&gt;" link of a link group needs.
//
// A line "names" a page when the page name occurs anywhere in it, so a word
// whose text holds a page name, or whose occurrence file holds lines of
// other words (their text holding this word's id), counts as those lines
// say. The group table below gives exactly the literal result while reading
// every occurrence file once per group instead of once per word element.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/env.h"
#include "run/text_files.h"

namespace docbase::reference {

// The literal rule, one read of word_id + ".txt": the line number of the
// last line of the first run of lines containing page; the number of lines
// when none does; 0 without the file.
std::int64_t last_occurrence_on_page(FileSystem& fs, std::string_view word_id,
                                     std::string_view page);

// The same value for several pages of one word, in one read of its
// occurrence file; results in the order of pages.
std::vector<std::int64_t> last_occurrences_on_pages(FileSystem& fs, std::string_view word_id,
                                                    const std::vector<std::string>& pages);

// Which of a fixed set of names occur as substrings of a line.
struct SubstringMatcher {
  explicit SubstringMatcher(const std::vector<std::string>& names);
  // Indexes (into names) of the names found in line, ascending, each once.
  void find_in(std::string_view line, std::vector<std::size_t>* found) const;

  std::unordered_map<std::string_view, std::size_t> index;
  std::vector<std::size_t> lengths;  // distinct name lengths
  bool first_byte[256] = {};
};

// The values for one group pass. Built from the group's key-word list,
// which holds the same (word id, page, occurrence number) records as the
// group record file: for most pairs the value is the highest occurrence
// number of the word on the page, so only the pairs where it differs are
// kept. The highest numbers themselves come page by page from a second
// reader that runs ahead through the group record file.
struct GroupLastOccurrences {
  GroupLastOccurrences(FileSystem& fs, std::int64_t group);

  // Called as the annotation opens each page, in record order.
  void start_page(std::string_view page);
  // The value for a word element of the current page.
  std::int64_t value(std::string_view word_id);

  FileSystem& fs;
  // False when the key-word list does not match the group record file;
  // every value is then read from its occurrence file (once per page).
  bool table_valid = false;
  std::unordered_map<std::string, std::int64_t> differing;  // id '\n' page -> value
  std::unique_ptr<TextReader> ahead;  // group record file, one page ahead
  std::vector<std::string> pending;   // first record of the next page
  std::string page;
  std::unordered_map<std::string, std::int64_t> page_values;  // id -> value
};

}  // namespace docbase::reference
