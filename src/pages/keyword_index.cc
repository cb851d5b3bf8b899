#include "pages/keyword_index.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pages/content_list.h"
#include "pages/page_pieces.h"
#include "pages/pages.h"
#include "pages/search_page.h"
#include "run/file_names.h"
#include "run/strings.h"
#include "run/work_pool.h"

namespace docbase {

namespace {

void append_entry_line(PieceText& s, const WordIndex& index, const KeywordEntry& entry) {
  const std::string& page = index.pages[entry.page];
  const WordIdText id = index.words[entry.word].id();
  s.append("<a href=\"", page, "#", id, "\" id=\"", id, "\">", index.spellings[entry.spelling],
           "</a>&nbsp;&nbsp;&nbsp; (", page, ", ", DecimalText(entry.count), ")");
}

void append_full_entry(RunContext& ctx, const std::string& target_site, const WordIndex& index,
                       const KeywordEntry& entry, const GroupPages& group, PieceText& s) {
  const WordIdText id = index.words[entry.word].id();
  s.append("<br>\r\n");
  append_entry_line(s, index, entry);
  s.append("\r\n&nbsp;&nbsp;", group.search_link, id, "_", DecimalText(entry.number), "\">",
           group.search_shown, "</a>\r\n&nbsp;&nbsp;<a href=\"", names::kHomeIndex, "#", id,
           "\"> index</a>\r\n");
  if (!target_site.empty()) {
    s.append("&nbsp;&nbsp; <a href=\"", ctx.search_engine_url, index.spellings[entry.spelling],
             " site:", target_site, "\"> ", target_site, "</a>\r\n");
  }
}

// A run of consecutive entries and the text they make.
struct EntryBlock {
  std::vector<KeywordEntry> entries;
  bool holds_last = false;  // its last entry is the group's last, in the short form
  std::int64_t promotion_before = 0;  // the promotion count before its first entry
  std::size_t estimated_bytes = 0;
  // Several megabytes, made wave after wave. From large blocks, the next
  // wave's texts reuse the last one's memory.
  PieceText text;
};

// A promotion block follows every 101st full entry, counted on from
// entry to entry: the count after n more full entries is (count + n) % 101.
constexpr std::int64_t kPromotionPeriod = 101;

// Takes the entries block by block, one entry ahead, so that the block
// holding the last entry knows it. A block ends when the text its entries
// will make reaches a size, so that a block of long words holds few.
class EntryBlocks {
 public:
  EntryBlocks(RecordStream<KeywordEntry>& entries, const WordIndex& index, std::size_t most_bytes)
      : entries_(entries), index_(index), most_bytes_(most_bytes) {
    ahead_ = entries_.next(next_);
  }

  // Up to count blocks; none when the entries have ended.
  std::vector<std::unique_ptr<EntryBlock>> read(std::size_t count, std::int64_t& promotion) {
    std::vector<std::unique_ptr<EntryBlock>> blocks;
    while (blocks.size() < count && ahead_) {
      auto block = std::make_unique<EntryBlock>();
      block->promotion_before = promotion;
      std::size_t bytes = 0;
      while (ahead_ && bytes < most_bytes_) {
        block->entries.push_back(next_);
        // An entry's text is about a few hundred bytes and its word twice.
        bytes += 400 + 2 * index_.spellings[next_.spelling].size();
        ahead_ = entries_.next(next_);
      }
      block->estimated_bytes = bytes;
      block->holds_last = !ahead_;
      const auto full = static_cast<std::int64_t>(block->entries.size() - (ahead_ ? 0 : 1));
      promotion = (promotion + full) % kPromotionPeriod;
      blocks.push_back(std::move(block));
    }
    return blocks;
  }

 private:
  RecordStream<KeywordEntry>& entries_;
  const WordIndex& index_;
  std::size_t most_bytes_;
  bool ahead_ = false;
  KeywordEntry next_{};
};

void format_block(RunContext& ctx, const std::string& target_site, const WordIndex& index,
                  const GroupPages& group, const std::string& promotion_block, EntryBlock& block) {
  PieceText& s = block.text;
  s.reserve(block.estimated_bytes);
  std::int64_t count = block.promotion_before;
  const std::size_t full = block.entries.size() - (block.holds_last ? 1 : 0);
  // The tables an entry reads, fetched some entries ahead.
  const SpellingFetch fetch{&index};
  for (std::size_t i = 0; i < full; ++i) {
    if (i + 16 < full) fetch.early(block.entries[i + 16]);
    if (i + 8 < full) fetch.late(block.entries[i + 8]);
    append_full_entry(ctx, target_site, index, block.entries[i], group, s);
    if (++count == kPromotionPeriod) {
      s.append(promotion_block);
      count = 0;
    }
  }
  if (block.holds_last) {
    append_entry_line(s, index, block.entries.back());
    s.append("<br>\r\n");
  }
}

}  // namespace

// The entries are read in blocks; the blocks of one wave are formatted side
// by side while the wave before is written and the next one read, and the
// texts go to the page in order.
void write_keyword_entries(RunContext& ctx, const RunIdentity& identity, TextWriter& page,
                           const WordIndex& index, std::int64_t group,
                           RecordStream<KeywordEntry>& entries, PromotionCount& promotion) {
  const GroupPages pages(group);
  const std::string promotion_block = promotion_text(ctx) + "<br>\r\n";
  WorkPool pool(ctx.jobs);
  const std::size_t wave = ctx.jobs;
  // Three waves are held at once: the one written, the one formatted, the
  // one read.
  EntryBlocks reader(entries, index,
                     std::max<std::size_t>(1, ctx.budget.keyword_entries() / (3 * wave)));
  std::int64_t count = promotion.entries;
  std::vector<std::unique_ptr<EntryBlock>> formatted;
  auto pending = reader.read(wave, count);
  while (!pending.empty() || !formatted.empty()) {
    std::vector<std::unique_ptr<EntryBlock>> coming;
    pool.run(pending.size() + 1, [&](std::size_t i) {
      if (i == 0) {
        for (const auto& block : formatted) page.write_text(block->text.view());
        formatted.clear();
        coming = reader.read(wave, count);
        return;
      }
      format_block(ctx, identity.target_site, index, pages, promotion_block, *pending[i - 1]);
    });
    formatted = std::move(pending);
    pending = std::move(coming);
  }
  promotion.entries = count;
}

void write_keyword_page(RunContext& ctx, const RunIdentity& identity, const WordIndex& index,
                        std::int64_t g, RecordStream<KeywordEntry>& entries,
                        PromotionCount& promotion) {
  TextWriter page(ctx.fs, names::keyword_index_page(g), page_caching(ctx, index.occurrence_count));
  write_page_head(ctx, page, "<title>index of key words</title>");
  write_promotion_lines(ctx, page);
  write_intro_lines(page);
  write_date_time_lines(ctx, page);
  page.write_line("<br><br>");
  write_content_list(ctx, index.sorted_page_list);
  page.write_line(content_link_line());
  page.write_line("<br>");
  write_keyword_entries(ctx, identity, page, index, g, entries, promotion);
  page.write_line("</body>");
  page.write_line("</html>");
  page.close();
}

}  // namespace docbase
