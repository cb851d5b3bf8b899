/*
 * Gathers facts about pages from lines fed once, in file order. A line whose page field differs
 * from the last first ends that run, which may settle its next page; then the line extends the
 * first runs of the pages it names. The queries answer from the lines fed so far.
 */
#include "index/occurrence_files.h"

#include <algorithm>

#include "index/index_files.h"
#include "run/file_names.h"
#include "run/records.h"

namespace docbase {

void numbered_page_names_in(std::string_view line, std::vector<std::string_view>* found) {
  found->clear();
  // A start that gives no name moves the search on by one byte, so page_page_4.htm still yields
  // page_4.htm.
  for (std::size_t at = names::next_numbered_page_start(line, 0); at != std::string_view::npos;
       at = names::next_numbered_page_start(line, at + 1)) {
    const std::size_t length = names::numbered_page_at(line, at);
    if (length == 0) continue;
    const std::string_view name = line.substr(at, length);
    if (std::find(found->begin(), found->end(), name) == found->end()) found->push_back(name);
  }
}

OccurrenceFileScan::PageFacts& OccurrenceFileScan::facts(std::string_view page) {
  auto found = pages_.find(page);
  if (found == pages_.end()) found = pages_.emplace(std::string(page), PageFacts{}).first;
  return found->second;
}

void OccurrenceFileScan::add_line(std::string_view line) {
  ++line_count_;
  const auto fields = record_fields(line);
  const std::string_view page = fields.empty() ? std::string_view{} : fields.front();

  // A run of records of one page ends here: its page may have found its
  // next page.
  if (line_count_ == 1 || page != run_page_) {
    if (line_count_ > 1) {
      PageFacts& ended = facts(run_page_);
      // With page fields 3, 1, 3, 3, 5 the first run of 3 settles nothing, the second settles 5,
      // and later runs leave that.
      if (!ended.next_settled && run_page_ < page) {
        ended.next_page = std::string(page);
        ended.next_settled = true;
      }
    }
    run_page_ = std::string(page);
    facts(page);
  }

  // The first run of lines naming each page.
  numbered_page_names_in(line, &named_);
  if (!page.empty() && std::find(named_.begin(), named_.end(), page) == named_.end()) {
    named_.push_back(page);
  }
  for (std::string_view name : named_) {
    PageFacts& f = facts(name);
    if (f.first_run_end == 0 || f.first_run_end == line_count_ - 1) f.first_run_end = line_count_;
  }
}

std::string OccurrenceFileScan::next_page(std::string_view page) const {
  const auto found = pages_.find(page);
  return found == pages_.end() ? std::string() : found->second.next_page;
}

std::int64_t OccurrenceFileScan::last_occurrence_on_page(std::string_view page) const {
  const auto found = pages_.find(page);
  // Zero is left only for an empty page field, which add_line does not count as a name.
  if (found == pages_.end() || found->second.first_run_end == 0) return line_count_;
  return found->second.first_run_end;
}

}  // namespace docbase
