// One pass over a page group's occurrences in position order: it annotates
// the pages and hands on what the group's other pages need: the search
// page's occurrences (to a spool, or to the search page written beside the
// annotation), the key-word entries to a sorter (all within the memory
// budget), and the home index's tallies.
#include <exception>
#include <thread>
#include <vector>

#include "run/external_sort.h"
#include "run/record_channel.h"
#include "run/records_ahead.h"
#include "run/file_names.h"
#include "pages/annotated_pages.h"
#include "pages/keyword_index.h"
#include "pages/pages.h"
#include "pages/search_page.h"
#include "run/strings.h"
#include "run/work_pool.h"

namespace docbase {

namespace {

using KeywordSorter = ExternalSorter<KeywordEntry, KeywordEntryLess, Ties::none>;

// Where the occurrences for the search page go: a spool it reads after the
// annotation, or a channel it reads from beside the annotation.
struct SearchFeed {
  Spool<Occurrence>* spool = nullptr;
  RecordChannel<Occurrence>* channel = nullptr;
  void add(const Occurrence& o) {
    if (channel != nullptr) {
      channel->add(o);
    } else {
      spool->add(o);
    }
  }
};

// The next count records of a stream, and no more.
class FirstRecords : public RecordStream<Occurrence> {
 public:
  FirstRecords(RecordStream<Occurrence>& source, std::uint64_t count)
      : source_(source), left_(count) {}
  bool next(Occurrence& o) override {
    if (left_ == 0 || !source_.next(o)) return false;
    --left_;
    return true;
  }

 private:
  RecordStream<Occurrence>& source_;
  std::uint64_t left_;
};

// The group's occurrences, each also handed to the later pages as it
// passes.
class GroupPass : public RecordStream<Occurrence> {
 public:
  GroupPass(WordIndex& index, std::uint32_t group, HomeTally& tally, SearchFeed search,
            KeywordSorter& keywords)
      : index_(index),
        group_(group),
        group_records_(*index.occurrences, index.groups[group].occurrence_count),
        tally_(tally),
        search_(search),
        keywords_(keywords),
        entry_at_(index.words.size(), 0),
        ahead_(group_records_, CountFetch{this}) {}

  bool next(Occurrence& o) override {
    if (!ahead_.next(o)) {
      end_page();
      if (!ended_) tally_.end_group(group_);
      ended_ = true;
      return false;
    }
    search_.add(o);
    tally_.count(o);
    if (o.page != page_) {
      end_page();
      page_ = o.page;
    }
    // An entry is the word's first occurrence on the page and their count.
    std::uint32_t& at = entry_at_[o.word];
    if (at >= page_entries_.size() || page_entries_[at].word != o.word) {
      at = static_cast<std::uint32_t>(page_entries_.size());
      page_entries_.push_back(KeywordEntry{index_.id_rank[o.word], index_.page_rank[o.page],
                                           o.page, o.word, o.spelling, o.number, 0});
    }
    ++page_entries_[at].count;
    return true;
  }

 private:
  void end_page() {
    for (const KeywordEntry& entry : page_entries_) keywords_.add(entry);
    page_entries_.clear();
  }

  WordIndex& index_;
  std::uint32_t group_;
  // The group's records and no more: the next group's stay in the stream.
  FirstRecords group_records_;
  HomeTally& tally_;
  SearchFeed search_;
  KeywordSorter& keywords_;
  bool ended_ = false;
  std::uint32_t page_ = static_cast<std::uint32_t>(-1);
  // The page's entries, and per word where its entry may stand among them.
  std::vector<KeywordEntry> page_entries_;
  std::vector<std::uint32_t> entry_at_;
  // A word's count and entry place fetched ahead.
  struct CountFetch {
    const GroupPass* pass;
    void early(const Occurrence& o) const {
      pass->tally_.fetch_count(o.word);
      fetch_soon(&pass->entry_at_[o.word]);
    }
    void late(const Occurrence&) const {}
  };
  RecordsAhead<Occurrence, CountFetch> ahead_;
};

}  // namespace

HomeTally::HomeTally(const WordIndex& index)
    : first_spelling(index.words.size(), kNotYet), in_group(index.words.size(), 0) {}

void HomeTally::end_group(std::uint32_t group) {
  for (std::uint32_t word : counted) {
    group_counts.push_back({word, group, in_group[word]});
    in_group[word] = 0;
  }
  counted.clear();
}

namespace {

// On one thread: the annotated pages, the key-word index page, then the
// search page from the occurrences kept in a spool.
void write_group_in_turn(RunContext& ctx, const RunIdentity& identity, WordIndex& index,
                         std::int64_t g, const SortedPageList& page_list, HomeTally& tally,
                         PromotionCount& promotion, RandomGenerator& random,
                         KeywordSorter& keywords) {
  Spool<Occurrence> search(*index.spill_files, ctx.budget.search_lines());
  {
    GroupPass pass(index, static_cast<std::uint32_t>(g - 1), tally, SearchFeed{&search, nullptr},
                   keywords);
    annotate_group(ctx, index, g, pass, page_list);
  }
  keywords.finish();
  write_keyword_page(ctx, identity, index, g, keywords, promotion);
  search.rewind();
  write_search_page(ctx, identity, index, g, search, random);
}

// With threads: the search page is written on a thread of its own while
// the annotation reads the occurrences, and the key-word index page after
// the annotation. A failure leaves what the order above leaves: the first
// failure in that order is the one reported, and no search page stays
// when the pages before it failed.
void write_group_side_by_side(RunContext& ctx, const RunIdentity& identity, WordIndex& index,
                              std::int64_t g, const SortedPageList& page_list, HomeTally& tally,
                              PromotionCount& promotion, RandomGenerator& random,
                              KeywordSorter& keywords) {
  RecordChannel<Occurrence> search(ctx.budget.search_lines());
  std::exception_ptr search_failure;
  std::thread search_writer([&] {
    try {
      write_search_page(ctx, identity, index, g, search, random);
    } catch (...) {
      search_failure = std::current_exception();
      search.stop_reading();
    }
  });
  try {
    {
      GroupPass pass(index, static_cast<std::uint32_t>(g - 1), tally,
                     SearchFeed{nullptr, &search}, keywords);
      annotate_group(ctx, index, g, pass, page_list);
    }
    search.close();
    keywords.finish();
    write_keyword_page(ctx, identity, index, g, keywords, promotion);
  } catch (...) {
    search.abandon();
    search_writer.join();
    ctx.fs.remove_file(names::search_page(g));
    throw;
  }
  search_writer.join();
  if (search_failure) std::rethrow_exception(search_failure);
}

}  // namespace

void write_group(RunContext& ctx, const RunIdentity& identity, WordIndex& index, std::int64_t g,
                 const SortedPageList& page_list, HomeTally& tally, PromotionCount& promotion,
                 RandomGenerator& random) {
  // The entries held in memory are sorted in parts side by side.
  WorkPool sorting(ctx.jobs);
  KeywordSorter keywords(*index.spill_files, ctx.budget.keyword_entries());
  keywords.share_work(&sorting);
  if (ctx.jobs == 1) {
    write_group_in_turn(ctx, identity, index, g, page_list, tally, promotion, random, keywords);
  } else {
    write_group_side_by_side(ctx, identity, index, g, page_list, tally, promotion, random,
                             keywords);
  }
}

}  // namespace docbase
