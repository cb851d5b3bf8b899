// Group occurrence lists: the occurrences of each group's pages, per page
// (wrd_10_N), per group (wrd_11_G, wrd_13_G, sorted by the interpreter into
// wrd_12_G and wrd_14_G) and for all groups (wrd_15.txt). wrd_08.txt is
// read from its start for every page.
#include <string>

#include "reference/index/index.h"
#include "reference/index/record_files.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

void collect_group_lists(RunContext& ctx, std::int64_t group_count) {
  ctx.screen.line("processed 40%");
  RecordReader occurrences(ctx.fs, "wrd_08.txt");
  TextWriter all_groups(ctx.fs, "wrd_15.txt");
  for (std::int64_t g = 1; g <= group_count; ++g) {
    const std::string by_page_list = numbered_file("wrd_11_", g);
    const std::string by_id_list = numbered_file("wrd_13_", g);
    const std::string group_field = pad_left(g, 5);
    {
      RecordReader pages(ctx.fs, numbered_file("group_search_", g));
      TextWriter by_page(ctx.fs, by_page_list);
      TextWriter by_id(ctx.fs, by_id_list);
      while (!pages.at_end()) {
        const std::string page = pages.read_field();
        // page_03.htm gives 03; a name without ".htm" gives what follows "page_".
        TextWriter page_list(ctx.fs, "wrd_10_" + mid(page, 6, find(1, page, ".htm") - 6) + ".txt");
        occurrences.rewind();
        while (!occurrences.at_end()) {
          // key, id, page, line, column, word, id, occurrence number
          const auto r = occurrences.read_record(8);
          if (r[2] != page) continue;
          write_record(page_list, {r[2], r[3], r[4], r[5], r[6], r[7]});
          write_record(by_page, {r[2], r[3], r[4], r[5], r[6], r[7]});
          write_record(by_id, {r[6], r[2], r[3], r[4], r[5], r[6], r[7]});
          write_record(all_groups, {r[6], group_field, r[2], r[3], r[4], r[5], r[7]});
        }
        page_list.close();
      }
      by_page.close();
      by_id.close();
    }
    ctx.shell.sort(by_page_list, numbered_file("wrd_12_", g));
    ctx.shell.sort(by_id_list, numbered_file("wrd_14_", g));
  }
  all_groups.close();
}

}  // namespace docbase::reference
