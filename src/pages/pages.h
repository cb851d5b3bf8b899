// Annotated pages, key-word index pages, search pages, the content list and
// the home index, written from the word index.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "index/word_index.h"
#include "pages/keyword_index.h"
#include "pages/navigation.h"
#include "platform/random.h"
#include "run/context.h"
#include "run/identity.h"

namespace docbase {

// What the home index keeps from the group passes; it grows with the
// distinct words and groups.
struct HomeTally {
  explicit HomeTally(const WordIndex& index);
  // Per word: the word as its first occurrence in position order writes it.
  std::vector<std::uint32_t> first_spelling;
  // Per word: (0-based group, number of its own occurrences there), in
  // group order.
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> own_lines;

  // Counts an occurrence of the group being read. A word without lines of
  // earlier groups meets its first occurrence of all here.
  void count(const Occurrence& o) {
    if (in_group[o.word]++ == 0) {
      if (own_lines[o.word].empty()) first_spelling[o.word] = o.spelling;
      counted.push_back(o.word);
    }
  }
  // The group's counts join the words' lines; the next group's begin.
  void end_group(std::uint32_t group);

 private:
  // The counts of the group being read, in flat tables: the occurrences
  // come in position order, so the words come in no order at all.
  std::vector<std::uint32_t> in_group;
  std::vector<std::uint32_t> counted;  // the words with a count, in order of arrival
};

// "processed 50%" and the wrd_24 folder.
void prepare_annotation_stage(RunContext& ctx, const WordIndex& index);
// Group g (1-based), from the next occurrences of the index's stream: the
// annotated pages, then i_G.htm, files_list.htm and s_G.htm. What the
// groups' pages carry from one group to the next is made before the first
// and handed to each: the home index's tally, the key-word pages'
// promotion count and the search pages' random sequence; the sorted page
// list that the navigation looks up is made once for all groups.
void write_group(RunContext& ctx, const RunIdentity& identity, WordIndex& index, std::int64_t g,
                 const SortedPageList& page_list, HomeTally& tally, PromotionCount& promotion,
                 RandomGenerator& random);
// "processed 60%" to "processed 80%": index.htm.
void build_home_index(RunContext& ctx, const WordIndex& index, const HomeTally& tally);

}  // namespace docbase
