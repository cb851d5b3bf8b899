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
  static constexpr std::uint32_t kNotYet = ~std::uint32_t{0};
  // Per word: the word as its first occurrence in position order writes it
  // (kNotYet until then).
  std::vector<std::uint32_t> first_spelling;
  // A word's own occurrences in one group (0-based).
  struct GroupCount {
    std::uint32_t word, group, count;
  };
  // Every word's counts, group after group; one flat list, as most words
  // are held by few groups.
  std::vector<GroupCount> group_counts;

  // Counts an occurrence of the group being read. A word not yet seen in
  // an earlier group meets its first occurrence of all here.
  void count(const Occurrence& o) {
    if (in_group[o.word]++ == 0) {
      if (first_spelling[o.word] == kNotYet) first_spelling[o.word] = o.spelling;
      counted.push_back(o.word);
    }
  }
  // Hints that the word's count is read soon.
  void fetch_count(std::uint32_t word) const { fetch_soon(&in_group[word]); }
  // The group's counts join the list; the next group's begin.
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
