// The home index index.htm: every word of the document base with one link
// per page group, each showing the number of the group's occurrence lines
// that hold the word's id.
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_pieces.h"
#include "pages/pages.h"
#include "run/file_names.h"
#include "run/records_ahead.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

void build_home_index(RunContext& ctx, const WordIndex& index, const HomeTally& tally) {
  report_progress(ctx, 60);
  report_progress(ctx, 70);

  TextWriter page(ctx.fs, names::kHomeIndex);
  write_index_top(ctx, page);
  page.write_line("<br><br>");
  page.write_line("Use a combination of two keys (CTRL + F) to search.");
  page.write_line("<br><br>");

  // The words in the order of their id texts, each with its counts in
  // group order, laid out in that order so that the page reads them
  // front to back.
  const std::size_t word_count = index.words.size();
  std::vector<std::uint32_t> word_at_rank(word_count);
  for (std::uint32_t w = 0; w < word_count; ++w) word_at_rank[index.id_rank[w]] = w;
  std::vector<std::size_t> first_count(word_count + 1, 0);
  for (const auto& c : tally.group_counts) ++first_count[index.id_rank[c.word] + 1];
  std::partial_sum(first_count.begin(), first_count.end(), first_count.begin());
  struct GroupCount {
    std::uint32_t group, count;
  };
  std::vector<GroupCount> counts(tally.group_counts.size());
  {
    std::vector<std::size_t> next(first_count.begin(), first_count.end() - 1);
    for (const auto& c : tally.group_counts) {
      counts[next[index.id_rank[c.word]]++] = {c.group, c.count};
    }
  }
  // The link openings of each group's key-word index page.
  std::vector<std::string> group_link(index.group_count());
  std::vector<std::string> group_stem(index.group_count());
  for (std::size_t g = 0; g < group_link.size(); ++g) {
    const std::string name = names::keyword_index_page(static_cast<std::int64_t>(g) + 1);
    group_link[g] = "&nbsp;&nbsp;<a href=\"" + name + "#";
    group_stem[g] = "\">(" + names::page_stem(name);
  }

  if (index.occurrence_count > 2) report_progress(ctx, 80);
  // Every group entry but the very last shows its count.
  bool first_row = true;
  bool pending = false;
  std::uint32_t pending_word = 0;
  GroupCount pending_count{};
  const auto write_pending = [&](bool with_count) {
    if (!pending) return;
    const WordIdText id = index.words[pending_word].id();
    const std::string_view link_end = ")</a>\r\n";
    page.write_pieces(group_link[pending_count.group], id, "\" id=\"", id,
                      group_stem[pending_count.group]);
    if (with_count) {
      const std::uint32_t count =
          pending_count.count + index.foreign_line_count(pending_count.group, pending_word);
      page.write_pieces(",&nbsp;&nbsp;", DecimalText(count), link_end);
    } else {
      page.write_pieces(link_end);
    }
  };
  // The words come in no order of their tables: each word's entries are
  // fetched some way ahead, the spelling's reference and then its bytes
  // once what leads to them is there. A word without occurrences has no
  // spelling (and no row).
  constexpr std::size_t kFetchAhead = 8;
  const auto spelling_ahead = [&](std::size_t steps, std::size_t r) {
    return tally.first_spelling[word_at_rank[r + steps * kFetchAhead]];
  };
  for (std::size_t r = 0; r < word_count; ++r) {
    if (r + 3 * kFetchAhead < word_count) {
      const std::uint32_t ahead = word_at_rank[r + 3 * kFetchAhead];
      fetch_soon(&index.words[ahead]);
      fetch_soon(&tally.first_spelling[ahead]);
      const std::uint32_t reference = spelling_ahead(2, r);
      if (reference != HomeTally::kNotYet) index.spellings.prefetch_reference(reference);
      const std::uint32_t text = spelling_ahead(1, r);
      if (text != HomeTally::kNotYet) index.spellings.prefetch_text(text);
    }
    const std::uint32_t w = word_at_rank[r];
    bool row_started = false;
    // The groups that hold the word; the count takes in the lines of other
    // words that hold its id.
    for (std::size_t c = first_count[r]; c < first_count[r + 1]; ++c) {
      write_pending(true);
      if (!row_started) {
        if (!first_row) page.write_line("<br>");
        page.write_line(index.spellings[tally.first_spelling[w]]);
        row_started = true;
        first_row = false;
      }
      pending = true;
      pending_word = w;
      pending_count = counts[c];
    }
  }
  write_pending(false);
  page.write_line("</body>");
  page.write_line("</html>");
  page.close();
}

}  // namespace docbase
