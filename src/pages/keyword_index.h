// The key-word index page i_G.htm of a page group: one entry per word and
// page, in word-id order.
#pragma once

#include <cstdint>

#include "index/word_index.h"
#include "run/context.h"
#include "run/identity.h"
#include "run/text_files.h"

namespace docbase {

// The occurrences of one word on one page: its first in position order,
// and their count.
struct KeywordEntry {
  std::uint32_t id_rank = 0;    // of the word
  std::uint32_t page_rank = 0;  // of the page
  std::uint32_t page = 0;
  std::uint32_t word = 0;
  std::uint32_t spelling = 0;   // the first occurrence's word as written
  std::uint32_t number = 0;     // the first occurrence's number
  std::uint32_t count = 0;
};

// The key-word index's order: by word id, then page.
struct KeywordEntryLess {
  bool operator()(const KeywordEntry& a, const KeywordEntry& b) const {
    return a.id_rank != b.id_rank ? a.id_rank < b.id_rank : a.page_rank < b.page_rank;
  }
};

// The key-word entries written in full since the last promotion block.
// One count runs on across all the key-word index pages of a run: it is
// made before the first group's page and handed to every group's.
struct PromotionCount {
  std::int64_t entries = 0;
};

// The group's entries, given in key-word index order: all but the last in
// the full form (with the search-page, home-index and web-search lines,
// each counted for the promotion block), the last in the short form. The
// web search is restricted to the identity's target site.
void write_keyword_entries(RunContext& ctx, const RunIdentity& identity, TextWriter& page,
                           const WordIndex& index, std::int64_t group,
                           RecordStream<KeywordEntry>& entries, PromotionCount& promotion);

// i_G.htm and files_list.htm.
void write_keyword_page(RunContext& ctx, const RunIdentity& identity, const WordIndex& index,
                        std::int64_t group, RecordStream<KeywordEntry>& entries,
                        PromotionCount& promotion);

}  // namespace docbase
