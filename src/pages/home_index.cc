#include "pages/home_index.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "pages/page_pieces.h"
#include "pages/pages.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

namespace {

void append_group_link(std::string& s, std::int64_t group, const std::string& id) {
  const std::string g = to_text(group);
  s.assign("&nbsp;&nbsp;<a href=\"i_").append(g).append(".htm#").append(id).append("\" id=\"");
  s.append(id).append("\">(i_").append(g);
}

}  // namespace

void build_home_index(RunContext& ctx, const WordIndex& index) {
  ctx.screen.line("processed 60%");
  ctx.screen.line("processed 70%");

  TextWriter page(ctx.fs, "index.htm");
  write_page_head(ctx, page, "<title>index of key words</title>");
  write_intro_lines(page);
  write_maker_lines(ctx, page);
  page.write_line("<br><br>");
  write_date_time_lines(ctx, page);
  page.write_line("<br><br>");
  page.write_line("Use a combination of two keys (CTRL + F) to search.");
  page.write_line("<br><br>");

  // Per word: the word as its first occurrence writes it, and the groups
  // that hold it. Groups are runs of the position order.
  const std::size_t word_count = index.words.size();
  std::vector<std::uint32_t> first_spelling(word_count, 0);
  std::vector<bool> seen(word_count, false);
  std::vector<std::vector<bool>> in_group(index.groups.size(), std::vector<bool>(word_count));
  for (std::size_t g = 0; g < index.groups.size(); ++g) {
    for (std::size_t i = index.groups[g].begin; i < index.groups[g].end; ++i) {
      const Occurrence& o = index.occurrences[i];
      if (!seen[o.word]) first_spelling[o.word] = o.spelling;
      seen[o.word] = true;
      in_group[g][o.word] = true;
    }
  }
  std::vector<std::uint32_t> by_id(word_count);
  std::iota(by_id.begin(), by_id.end(), 0u);
  std::sort(by_id.begin(), by_id.end(),
            [&index](std::uint32_t a, std::uint32_t b) { return index.id_rank[a] < index.id_rank[b]; });

  if (index.occurrences.size() > 2) ctx.screen.line("processed 80%");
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
    if (!seen[w]) continue;
    bool row_started = false;
    for (std::size_t g = 0; g < index.groups.size(); ++g) {
      if (!in_group[g][w]) continue;
      write_pending(true);
      if (!row_started) {
        if (!first_row) page.write_line("<br>");
        page.write_line(index.spellings[first_spelling[w]]);
        row_started = true;
        first_row = false;
      }
      pending_group = static_cast<std::int64_t>(g + 1);
      pending_id = &index.words[w].id;
      pending_count = index.word_id_counts[g][w];
    }
  }
  write_pending(false);
  page.write_line("</body>");
  page.write_line("</html>");
  page.close();
}

}  // namespace docbase
