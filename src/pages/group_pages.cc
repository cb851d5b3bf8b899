// One pass over a page group's occurrences in position order: it annotates
// the pages and keeps what the group's other pages need, the search page's
// occurrences in a spool and the key-word entries in a sorter (both within
// the memory budget), and the home index's tallies.
#include <vector>

#include "run/external_sort.h"
#include "run/file_names.h"
#include "pages/annotated_pages.h"
#include "pages/keyword_index.h"
#include "pages/pages.h"
#include "pages/search_page.h"
#include "run/strings.h"
#include "run/work_pool.h"

namespace docbase {

namespace {

// The group's occurrences, each also handed to the later pages as it
// passes.
class GroupPass : public RecordStream<Occurrence> {
 public:
  GroupPass(WordIndex& index, std::uint32_t group, HomeTally& tally, Spool<Occurrence>& search,
            ExternalSorter<KeywordEntry, KeywordEntryLess, Ties::none>& keywords)
      : index_(index),
        group_(group),
        left_(index.groups[group].occurrence_count),
        tally_(tally),
        search_(search),
        keywords_(keywords),
        entry_at_(index.words.size(), 0) {}

  bool next(Occurrence& o) override {
    if (left_ == 0 || !index_.occurrences->next(o)) {
      end_page();
      return false;
    }
    --left_;
    search_.add(o);
    tally_.count(o, group_);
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
  std::uint64_t left_;
  HomeTally& tally_;
  Spool<Occurrence>& search_;
  ExternalSorter<KeywordEntry, KeywordEntryLess, Ties::none>& keywords_;
  std::uint32_t page_ = static_cast<std::uint32_t>(-1);
  // The page's entries, and per word where its entry may stand among them.
  std::vector<KeywordEntry> page_entries_;
  std::vector<std::uint32_t> entry_at_;
};

}  // namespace

HomeTally::HomeTally(const WordIndex& index)
    : first_spelling(index.words.size(), 0), own_lines(index.words.size()) {}

void HomeTally::count(const Occurrence& o, std::uint32_t group) {
  auto& lines = own_lines[o.word];
  if (lines.empty()) first_spelling[o.word] = o.spelling;
  if (lines.empty() || lines.back().first != group) lines.emplace_back(group, 0);
  ++lines.back().second;
}

void write_group(RunContext& ctx, const RunIdentity& identity, WordIndex& index, std::int64_t g,
                 const SortedPageList& page_list, HomeTally& tally, PromotionCount& promotion,
                 RandomGenerator& random) {
  Spool<Occurrence> search(*index.spill_files, ctx.budget.search_lines());
  ExternalSorter<KeywordEntry, KeywordEntryLess, Ties::none> keywords(*index.spill_files,
                                                                      ctx.budget.keyword_entries());
  {
    GroupPass pass(index, static_cast<std::uint32_t>(g - 1), tally, search, keywords);
    annotate_group(ctx, index, g, pass, page_list);
  }
  keywords.finish();
  search.rewind();
  // The key-word index page (with the content list) and the search page
  // share nothing: they are written side by side. When the first fails,
  // the search page goes, as it would never have been begun.
  WorkPool pool(ctx.jobs);
  bool keyword_page_written = false;
  try {
    pool.run(2, [&](std::size_t page) {
      if (page == 0) {
        write_keyword_page(ctx, identity, index, g, keywords, promotion);
        keyword_page_written = true;
      } else {
        write_search_page(ctx, identity, index, g, search, random);
      }
    });
  } catch (...) {
    if (!keyword_page_written) ctx.fs.remove_file(names::search_page(g));
    throw;
  }
}

}  // namespace docbase
