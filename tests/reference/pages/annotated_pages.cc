// The annotated page writer: each page of a group rewritten with its word
// elements and link groups, the highlight script and the navigation blocks,
// from the group record file, one page at a time.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pages/annotated_pages.h"
#include "pages/navigation.h"
#include "pages/page_pieces.h"
#include "reference/index/occurrence_files.h"
#include "reference/index/record_files.h"
#include "reference/pages/link_group.h"
#include "reference/pages/page_lines.h"
#include "reference/pages/pages.h"
#include "run/strings.h"

namespace docbase::reference {

namespace {

// A group record with its line and column read as numbers.
struct Placed {
  GroupRecord record;
  std::int64_t line = 0;
  std::int64_t column = 0;
};

// What the pages of one group pass share.
struct GroupPass {
  GroupPass(RunContext& run, std::int64_t group_number, const std::vector<std::string>& sorted)
      : ctx(run), group(group_number), page_list(sorted) {}

  RunContext& ctx;
  std::int64_t group;
  SortedPageList page_list;
  // The last occurrence of a word on a page, read from its occurrence file
  // the first time the pair comes up.
  std::map<std::pair<std::string, std::string>, std::int64_t> last_on_page;

  std::int64_t last_occurrence(const std::string& word_id, const std::string& page) {
    auto [known, added] = last_on_page.try_emplace({word_id, page});
    if (added) known->second = last_occurrence_on_page(ctx.fs, word_id, page);
    return known->second;
  }
};

std::vector<std::string> sorted_page_list(FileSystem& fs) {
  std::vector<std::string> lines;
  TextReader list(fs, "group_page_all_sort.txt");
  while (!list.at_end()) lines.push_back(list.read_line());
  return lines;
}

// The bytes of line from start on, at most length of them; empty for a
// length of 0 or below (words that touch).
std::string between(std::string_view line, std::int64_t start, std::int64_t length) {
  return length > 0 ? mid(line, start, length) : std::string();
}

// One page, rewritten under its working name and copied back over it. The
// records come in position order; ending is the variant of the navigation
// block before "</body>" once the last record is written.
void annotate_page(GroupPass& pass, const std::string& page, const std::vector<Placed>& records,
                   NavigationVariant ending) {
  RunContext& ctx = pass.ctx;
  const std::string stem = mid(page, 1, find(1, page, ".htm") - 1);
  TextReader input(ctx.fs, page);
  TextWriter output(ctx.fs, stem + "_02.htm");
  std::optional<PageNeighbours> neighbours;  // looked up by the first block
  const auto navigation = [&](NavigationVariant variant) {
    if (!neighbours) neighbours = neighbour_lookup(pass.page_list, page);
    write_navigation_block(output, *neighbours, variant);
  };

  std::int64_t lines_read = 0;
  std::string line;              // the line read last
  std::int64_t unwritten = 1;    // where its text not yet written starts
  std::int64_t word_column = 0;  // of the last word wrapped on it; 0: none yet
  bool body_seen = false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Placed& word = records[i];
    if (i > 0 && word.line != lines_read) output.write_line(mid(line, unwritten));
    // The lines up to the word's line: those before it copied, the body
    // line preceded by the script and the top block.
    while (lines_read < word.line) {
      word_column = 0;
      unwritten = 1;
      if (input.at_end()) {
        // A page shorter than its records is written as far as it goes.
        line.clear();
        lines_read = word.line;
        break;
      }
      line = input.read_line();
      ++lines_read;
      if (!body_seen && is_body_line(line)) {
        body_seen = true;
        write_highlight_script(ctx, output);
        navigation(NavigationVariant::top);
      }
      if (lines_read < word.line) output.write_line(line);
    }
    const GroupRecord& r = word.record;
    output.write_line(word_column == 0 ? between(line, 1, word.column - 1)
                                       : between(line, unwritten, word.column - unwritten));
    output.write_line(pieces({"<span id=\"", r.word_id,
                              "\" type = \"text/javascript\"ondblclick = \"window.open('", r.page,
                              "#", r.word_id, "'); window.event.cancelbubble = true;\">", r.word,
                              "</span>"}));
    word_column = word.column;
    unwritten = word.column + static_cast<std::int64_t>(r.word.size());
    write_link_group(ctx, output, r, pass.group, pass.last_occurrence(r.word_id, page));
  }
  output.write_line(mid(line, unwritten));

  // The rest of the page, the closing block before "</body>".
  while (!input.at_end()) {
    const std::string rest = input.read_line();
    if (contains(lower(rest), "</body>")) navigation(ending);
    output.write_line(rest);
  }
  output.close();
  ctx.shell.copy(stem + "_02.htm", trim(page), Redirect::to("out_null.list"));
}

}  // namespace

void prepare_annotation_stage(RunContext& ctx) {
  ctx.screen.line("processed 50%");
  ctx.shell.dir_bare("*.", Redirect::to("dir_01.txt"));
  bool present = false;
  {
    TextReader listing(ctx.fs, "dir_01.txt");
    while (!listing.at_end() && !present) present = contains(lower(listing.read_line()), "wrd_24");
  }
  if (present) {
    ctx.shell.dir("", Redirect::to("wrd_24\\f_01.txt"));
    ctx.shell.del("wrd_24\\*.txt", Redirect::to("out_null.list"));
  } else {
    ctx.shell.md("wrd_24", Redirect::to("out_null.list"));
  }
  ctx.shell.copy("wrd_24*.txt", "wrd_24\\", Redirect::to("out_null.list"));
  ctx.shell.copy("wrd_24\\*.txt", "", Redirect::to("out_null.list"));
}

void annotate_group(RunContext& ctx, std::int64_t g) {
  std::vector<Placed> records;
  {
    RecordReader file(ctx.fs, numbered_file("wrd_24_", g));
    while (!file.at_end()) {
      Placed placed{read_group_record(file)};
      placed.line = nearest_integer(placed.record.line);
      placed.column = nearest_integer(placed.record.column);
      records.push_back(std::move(placed));
    }
  }
  // The words of one page line are wrapped in the order of their columns:
  // columns past 999999 outgrow their six-byte field and then no longer
  // sort as numbers, and the text between words must be written once.
  const auto same_line = [](const Placed& a, const Placed& b) {
    return a.record.page == b.record.page && a.line == b.line;
  };
  for (auto from = records.begin(); from != records.end();) {
    const auto to = std::find_if(from, records.end(),
                                 [&](const Placed& p) { return !same_line(*from, p); });
    std::stable_sort(from, to, [](const Placed& a, const Placed& b) { return a.column < b.column; });
    from = to;
  }

  GroupPass pass(ctx, g, sorted_page_list(ctx.fs));
  for (auto from = records.begin(); from != records.end();) {
    const std::string& page = from->record.page;
    const auto to = std::find_if(from, records.end(),
                                 [&](const Placed& p) { return p.record.page != page; });
    annotate_page(pass, page, std::vector<Placed>(from, to),
                  to == records.end() ? NavigationVariant::group_end : NavigationVariant::closing);
    from = to;
  }
}

}  // namespace docbase::reference
