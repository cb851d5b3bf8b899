#include "index/occurrence_files.h"

#include <algorithm>

#include "index/index_files.h"
#include "run/records.h"

namespace docbase {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void numbered_page_names_in(std::string_view line, std::vector<std::string_view>* names) {
  names->clear();
  constexpr std::string_view kPrefix = "page_";
  constexpr std::string_view kSuffix = ".htm";
  std::size_t at = line.find(kPrefix);
  while (at != std::string_view::npos) {
    std::size_t end = at + kPrefix.size();
    while (end < line.size() && is_digit(line[end])) ++end;
    if (end > at + kPrefix.size() && line.substr(end, kSuffix.size()) == kSuffix) {
      const std::string_view name = line.substr(at, end + kSuffix.size() - at);
      if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
    }
    at = line.find(kPrefix, at + 1);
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
  if (found == pages_.end() || found->second.first_run_end == 0) return line_count_;
  return found->second.first_run_end;
}

}  // namespace docbase
