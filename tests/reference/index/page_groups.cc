// Page groups: the pages that hold indexed words, in page order, cut into
// runs of file_count pages, one group page list per run.
#include <memory>
#include <string>
#include <unordered_set>

#include "reference/index/index.h"
#include "reference/index/record_files.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

std::int64_t form_page_groups(RunContext& ctx, std::int64_t file_count) {
  RecordReader records(ctx.fs, "wrd_07.txt");
  // The first record is read even from an empty list: its empty page then
  // makes group 1.
  std::string current = records.read_record(8)[2];
  std::unordered_set<std::string> listed{current};
  TextWriter all_pages(ctx.fs, "group_page_all.txt");
  all_pages.write_line(current);
  std::int64_t group = 1;
  auto group_list = std::make_unique<TextWriter>(ctx.fs, numbered_file("group_search_", group));
  write_record(*group_list, {current});
  std::int64_t in_group = 1;

  while (!records.at_end()) {
    std::string page = records.read_record(8)[2];
    if (page == current || listed.count(page) != 0) continue;
    current = page;
    write_record(*group_list, {page});
    ++in_group;
    all_pages.write_line(page);
    listed.insert(std::move(page));
    // The size test follows an added page only, never the first page.
    if (in_group == file_count) {
      group_list->close();
      in_group = 0;
      ++group;
      group_list = std::make_unique<TextWriter>(ctx.fs, numbered_file("group_search_", group));
    }
  }
  group_list->close();
  all_pages.close();

  sort_lines(ctx, "group_page_all.txt", "group_page_all_sort.txt");
  return group;
}

}  // namespace docbase::reference
