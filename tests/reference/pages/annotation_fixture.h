// Test input for the annotation: group record files and occurrence files
// made from one list of occurrences.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "reference/index/index_test_support.h"
#include "support/test_env.h"

namespace docbase::reference::testing {

struct Occurrence {
  std::string page;
  int line;
  int column;
  std::string word;
  std::string id;
  int number;  // occurrence number
  std::string next_page;
};

// The group record file wrd_24_G.txt of one group, in position order.
inline void write_group_files(TestEnv& t, int group, std::vector<Occurrence> occurrences) {
  const auto position = [](const Occurrence& o) { return std::tie(o.page, o.line, o.column); };
  std::sort(occurrences.begin(), occurrences.end(),
            [&](const Occurrence& a, const Occurrence& b) { return position(a) < position(b); });
  std::string records;
  for (const auto& o : occurrences) {
    records += record({o.page, line_text(o.line), column_text(o.column), o.word, o.id,
                       std::to_string(o.number), o.next_page});
  }
  t.dir.write("wrd_24_" + std::to_string(group) + ".txt", records);
}

// One occurrence file per id, its lines in occurrence-number order.
inline void write_occurrence_files(TestEnv& t, std::vector<Occurrence> all) {
  std::sort(all.begin(), all.end(), [](const Occurrence& a, const Occurrence& b) {
    return std::tie(a.id, a.number) < std::tie(b.id, b.number);
  });
  std::map<std::string, std::string> files;
  for (const auto& o : all) {
    files[o.id] += record({o.page, line_text(o.line), column_text(o.column), o.word, o.id});
  }
  for (const auto& [id, text] : files) t.dir.write(id + ".txt", text);
}

}  // namespace docbase::reference::testing
