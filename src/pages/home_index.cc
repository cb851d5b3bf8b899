// The home index index.htm: every word of the document base with one link
// per page group, each showing the number of the group's occurrence lines
// that hold the word's id.
#include <algorithm>
#include <numeric>
#include <vector>

#include "pages/page_pieces.h"
#include "pages/pages.h"
#include "run/file_names.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

namespace {

void append_group_link(std::string& s, std::int64_t group, const std::string& id) {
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

  if (index.occurrence_count > 2) report_progress(ctx, 80);
  // Every group entry but the very last shows its count.
  std::string line;
  bool first_row = true;
  std::int64_t pending_group = -1;
  const std::string* pending_id = nullptr;
  std::uint32_t pending_count = 0;
  const auto write_pending = [&](bool with_count) {
    if (pending_id == nullptr) return;
    append_group_link(line, pending_group, *pending_id);
    if (with_count) line.append(",&nbsp;&nbsp;").append(to_text(pending_count));
    line.append(")</a>");
    page.write_line(line);
  };
  for (std::uint32_t w : by_id) {
    bool row_started = false;
    // The groups that hold the word; the count takes in the lines of other
    // words that hold its id.
    for (const auto& [g, own] : tally.own_lines[w]) {
      write_pending(true);
      if (!row_started) {
        if (!first_row) page.write_line("<br>");
        page.write_line(index.spellings[tally.first_spelling[w]]);
        row_started = true;
        first_row = false;
      }
      pending_group = static_cast<std::int64_t>(g + 1);
      pending_id = &index.words[w].id;
      pending_count = own + index.foreign_line_count(g, w);
    }
  }
  write_pending(false);
  page.write_line("</body>");
  page.write_line("</html>");
  page.close();
}

}  // namespace docbase
