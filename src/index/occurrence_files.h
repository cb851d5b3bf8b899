// What a word's occurrence file (the lines of all occurrence records that
// contain the word's id) tells about each page, gathered in one pass over
// its lines:
//
// - next page: the page the group record of an occurrence on page P names
//   as the next page holding the word. Reading the file's records in order,
//   look for a record of page P (its page field), skip the run of records of
//   P it starts, and take the page of the record after the run when it is
//   greater than P (byte order); otherwise look for the next run of P, until
//   the end of the file. Empty when no run qualifies.
// - last occurrence on page: the number of lines up to the end of the first
//   run of lines that contain the page name anywhere (a word may hold a page
//   name); the number of lines of the file when no line contains it, and 0
//   for a missing or empty file.
//
// Page names are numbered page names (run/file_names.h); a line contains
// such a name exactly when the name stands in it, which is how the lines are
// searched here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_files.h"

namespace docbase {

class OccurrenceFileScan {
 public:
  // Feeds the file's next line (without its line end).
  void add_line(std::string_view line);

  std::int64_t line_count() const { return line_count_; }
  // The next page for an occurrence on page.
  std::string next_page(std::string_view page) const;
  // The last occurrence in the first run of lines naming page.
  std::int64_t last_occurrence_on_page(std::string_view page) const;

  struct PageFacts {
    std::string next_page;          // empty: none (yet)
    bool next_settled = false;      // a run of the page was followed by a greater page
    std::int64_t first_run_end = 0; // last line of the first run of lines naming the page
  };
  // Every page met, as a page field or as a name inside a line.
  const TextMap<PageFacts>& pages() const { return pages_; }

 private:
  PageFacts& facts(std::string_view page);

  std::int64_t line_count_ = 0;
  std::string run_page_;  // page field of the last line
  TextMap<PageFacts> pages_;
  std::vector<std::string_view> named_;  // scratch: page names in one line
};

// The numbered page names that occur in line, each once, in order of first
// occurrence.
void numbered_page_names_in(std::string_view line, std::vector<std::string_view>* names);

}  // namespace docbase
