// The home index index.htm: every word of the document base with one link
// per page group, each showing the number of the group's occurrence lines
// that hold the word's id.
#include <algorithm>
#include <numeric>
#include <string_view>
#include <vector>

#include "pages/page_pieces.h"
#include "pages/pages.h"
#include "run/file_names.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

namespace {

void append_group_link(std::string& s, std::int64_t group, std::string_view id) {
  const std::string page = names::keyword_index_page(group);
  s.assign("&nbsp;&nbsp;<a href=\"").append(page).append("#").append(id).append("\" id=\"");
  s.append(id).append("\">(").append(names::page_stem(page));
}

}  // namespace

void build_home_index(RunContext& ctx, const WordIndex& index, const HomeTally& tally) {
  report_progress(ctx, 60);
  report_progress(ctx, 70);

  TextWriter page(ctx.fs, names::kHomeIndex);
  write_index_top(ctx, page);
  page.write_line("<br><br>");
  page.write_line("Use a combination of two keys (CTRL + F) to search.");
  page.write_line("<br><br>");

  const std::size_t word_count = index.words.size();
  std::vector<std::uint32_t> by_id(word_count);
  std::iota(by_id.begin(), by_id.end(), 0u);
  std::sort(by_id.begin(), by_id.end(),
            [&index](std::uint32_t a, std::uint32_t b) { return index.id_rank[a] < index.id_rank[b]; });

  // Each word's counts together, still in group order.
  std::vector<std::size_t> first_count(word_count + 1, 0);
  for (const auto& c : tally.group_counts) ++first_count[c.word + 1];
  std::partial_sum(first_count.begin(), first_count.end(), first_count.begin());
  std::vector<std::size_t> counts_by_word(tally.group_counts.size());
  {
    std::vector<std::size_t> next = first_count;
    for (std::size_t i = 0; i < tally.group_counts.size(); ++i) {
      counts_by_word[next[tally.group_counts[i].word]++] = i;
    }
  }

  if (index.occurrence_count > 2) report_progress(ctx, 80);
  // Every group entry but the very last shows its count.
  std::string line;
  bool first_row = true;
  std::int64_t pending_group = -1;
  constexpr std::uint32_t kNoWord = ~std::uint32_t{0};
  std::uint32_t pending_word = kNoWord;
  std::uint32_t pending_count = 0;
  const auto write_pending = [&](bool with_count) {
    if (pending_word == kNoWord) return;
    append_group_link(line, pending_group, index.words[pending_word].id());
    if (with_count) line.append(",&nbsp;&nbsp;").append(to_text(pending_count));
    line.append(")</a>");
    page.write_line(line);
  };
  for (std::uint32_t w : by_id) {
    bool row_started = false;
    // The groups that hold the word; the count takes in the lines of other
    // words that hold its id.
    for (std::size_t c = first_count[w]; c < first_count[w + 1]; ++c) {
      const HomeTally::GroupCount& count = tally.group_counts[counts_by_word[c]];
      write_pending(true);
      if (!row_started) {
        if (!first_row) page.write_line("<br>");
        page.write_line(index.spellings[tally.first_spelling[w]]);
        row_started = true;
        first_row = false;
      }
      pending_group = static_cast<std::int64_t>(count.group) + 1;
      pending_word = w;
      pending_count = count.count + index.foreign_line_count(count.group, w);
    }
  }
  write_pending(false);
  page.write_line("</body>");
  page.write_line("</html>");
  page.close();
}

}  // namespace docbase
