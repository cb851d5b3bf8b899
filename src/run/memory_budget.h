// The memory a run may hold, and the share of it each part that can spill
// to temporary files takes. The shares a phase holds at once add up to
// less than the whole, so that what is held whole (the vocabulary, the page
// names) fits beside them.
#pragma once

#include <cstddef>

namespace docbase {

struct MemoryBudget {
  std::size_t total = 0;  // bytes

  // The word index: the page scan's spool and the sorts by id and by
  // position an eighth each; the lines that need the general reading and
  // the page facts a sixteenth each.
  std::size_t page_scan() const { return total / 8; }
  std::size_t id_sort() const { return total / 8; }
  std::size_t position_sort() const { return total / 8; }
  std::size_t general_lines() const { return total / 16; }
  std::size_t page_facts() const { return total / 16; }

  // The pages of one group: its search lines, its key-word entries and the
  // wide lines of its annotated pages, a sixteenth each.
  std::size_t search_lines() const { return total / 16; }
  std::size_t keyword_entries() const { return total / 16; }
  std::size_t wide_lines() const { return total / 16; }
  // The pages annotated side by side and the occurrences read ahead for
  // them: a quarter, shared by the pages in flight.
  std::size_t pages_in_flight() const { return total / 4; }
  // Freed large blocks kept for reuse: an eighth, beside the shares.
  std::size_t kept_large_blocks() const { return total / 8; }
};

}  // namespace docbase
