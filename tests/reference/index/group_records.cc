// Group record files and occurrence files: each record of the sorted group
// occurrence lists, extended by the next page that holds its word, read
// from the word's occurrence file.
#include <map>
#include <string>
#include <utility>

#include "reference/index/index.h"
#include "reference/index/occurrence_files.h"
#include "reference/index/record_files.h"
#include "run/text_files.h"

namespace docbase::reference {

void write_group_records(RunContext& ctx, std::int64_t group_count) {
  // The string search for an id would run the first time a record names
  // it; made all at once from the same wrd_03.txt, every file is the same.
  WordIdSet ids;
  for (std::int64_t g = 1; g <= group_count; ++g) {
    RecordReader list(ctx.fs, numbered_file("wrd_12_", g));
    while (!list.at_end()) ids.insert(list.read_record(6)[4]);
  }
  write_occurrence_files(ctx.fs, ids);

  // The next page depends on the word and the page alone.
  std::map<std::pair<std::string, std::string>, std::string> next_pages;
  for (std::int64_t g = 1; g <= group_count; ++g) {
    RecordReader list(ctx.fs, numbered_file("wrd_12_", g));
    TextWriter records(ctx.fs, numbered_file("wrd_24_", g));
    while (!list.at_end()) {
      const auto r = list.read_record(6);  // page, line, column, word, id, occurrence
      auto [next, added] = next_pages.try_emplace({r[4], r[0]});
      if (added) next->second = next_page_after(ctx.fs, r[4], r[0]);
      write_record(records, {r[0], r[1], r[2], r[3], r[4], r[5], next->second});
    }
    records.close();
  }
}

}  // namespace docbase::reference
