// The page scan: every numbered page read for its words, several pages at
// once, joined into the run's spellings and occurrences in page order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "index/text_table.h"
#include "run/context.h"
#include "run/external_sort.h"
#include "run/spill_files.h"
#include "run/work_pool.h"

namespace docbase {

// An occurrence as the page scan finds it.
struct FoundWord {
  std::uint32_t page, line, column, spelling;
};

// What the page scan gives: the pages, the distinct spellings and their
// counts, and the occurrences in page, line and column order in a spool.
struct Extraction {
  explicit Extraction(SpillFiles& files, std::size_t budget)
      : found(std::make_unique<Spool<FoundWord>>(files, budget)) {}
  std::vector<std::string> pages;
  TextTable spellings;
  std::vector<bool> dropped;  // per spelling: holds "&nbsp;" in any letter case
  std::vector<std::uint64_t> spelling_count;
  std::vector<std::uint64_t> page_count;
  bool any_long = false;
  std::uint64_t most_in_line = 0;  // occurrences in the line that holds the most
  std::unique_ptr<Spool<FoundWord>> found;
};

// Lists the numbered pages into out.pages ("processed 1%" first) and scans
// them for their words. The pages are scanned several at once, each apart;
// a tag left open at the end of a page runs on into the next, so a page is
// first scanned as if its predecessor closed its tags, and scanned again in
// the rare case that it did not.
void extract_pages(RunContext& ctx, Extraction& out, SpillFiles& files, std::size_t budget,
                   WorkPool& pool);

}  // namespace docbase
