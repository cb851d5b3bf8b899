// Group occurrence lists: the occurrences of each group's pages, per page
// (wrd_10_N), per group (wrd_11_G, wrd_13_G, sorted by the interpreter into
// wrd_12_G and wrd_14_G) and for all groups (wrd_15.txt).
//
// wrd_08.txt is read once: each record goes to its page's list, and the
// group lists are then put together page by page from the page lists, which
// gives every page's records in wrd_08 order, pages in group-list order.
#include <string>
#include <unordered_map>
#include <vector>

#include "reference/index/index.h"
#include "reference/index/index_files.h"
#include "reference/index/page_buckets.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

namespace {

struct GroupPages {
  std::vector<std::string> pages;       // every group's pages, group after group
  std::vector<std::string> page_files;  // wrd_10_N.txt per page
  std::vector<std::vector<std::size_t>> groups;  // indexes into pages
};

GroupPages read_group_pages(RunContext& ctx) {
  GroupPages result;
  for (std::int64_t g = 1; g <= ctx.group_count; ++g) {
    result.groups.emplace_back();
    TextReader list(ctx.fs, numbered_file("group_search_", g));
    while (!list.at_end()) {
      std::string page = list.read_field();
      // page_03.htm gives 03; a name without ".htm" gives what follows "page_".
      const std::string number = mid(page, 6, find(1, page, ".htm") - 6);
      result.groups.back().push_back(result.pages.size());
      result.pages.push_back(std::move(page));
      result.page_files.push_back("wrd_10_" + number + ".txt");
    }
  }
  return result;
}

}  // namespace

void collect_group_lists(RunContext& ctx) {
  ctx.screen.line("processed 40%");
  const GroupPages groups = read_group_pages(ctx);

  // Page names are unique, and so are their numbers; a page listed twice
  // would keep its records in the first place only.
  std::unordered_map<std::string_view, std::size_t> page_index;
  for (std::size_t i = 0; i < groups.pages.size(); ++i) page_index.emplace(groups.pages[i], i);

  {
    BucketFiles page_lists(ctx.fs, groups.page_files);
    TextReader occurrences(ctx.fs, "wrd_08.txt");
    std::string line;
    while (!occurrences.at_end()) {
      // key, id, page, line, column, word, id, occurrence number
      const auto r = occurrences.read_record(8);
      const auto found = page_index.find(r[2]);
      if (found == page_index.end()) continue;
      line.clear();
      append_record_line(line, {r[2], r[3], r[4], r[5], r[6], r[7]});
      page_lists.add(found->second, line);
    }
    occurrences.close();
    page_lists.flush();
  }

  TextWriter all_groups(ctx.fs, "wrd_15.txt");
  for (std::int64_t g = 1; g <= ctx.group_count; ++g) {
    const std::string group_list = numbered_file("wrd_11_", g);
    const std::string by_id_list = numbered_file("wrd_13_", g);
    const std::string group_field = pad_left(g, 5);
    {
      TextWriter by_page(ctx.fs, group_list);
      TextWriter by_id(ctx.fs, by_id_list);
      for (std::size_t i : groups.groups[static_cast<std::size_t>(g - 1)]) {
        TextReader page_list(ctx.fs, groups.page_files[i]);
        while (!page_list.at_end()) {
          // page, line, column, word, id, occurrence number
          const auto r = page_list.read_record(6);
          by_page.write_record(r);
          by_id.write_record({r[4], r[0], r[1], r[2], r[3], r[4], r[5]});
          all_groups.write_record({r[4], group_field, r[0], r[1], r[2], r[3], r[5]});
        }
      }
      by_page.close();
      by_id.close();
    }
    ctx.shell.sort(group_list, numbered_file("wrd_12_", g));
    ctx.shell.sort(by_id_list, numbered_file("wrd_14_", g));
  }
  all_groups.close();
}

}  // namespace docbase::reference
