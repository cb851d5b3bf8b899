/*
 * Checks how collect_group_lists spreads the records of wrd_08.txt over the page, group and
 * all-groups lists. The tests write wrd_08.txt and the group_search_ files by hand, so no earlier
 * stage has to run, and then compare the files left in the directory. The helpers turn one Keyed
 * into each record layout, so that an expected file reads as a plain sequence of records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/index/index.h"
#include "reference/index/index_test_support.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::column_text;
using testing::line_text;
using testing::record;
using testing::TestEnv;

struct Keyed {
  std::string page;
  int line;
  int column;
  std::string word;
  std::string id;
  std::string occurrence;
};

void write_keyed_list(TestEnv& env, const std::vector<Keyed>& records) {
  std::string text;
  for (const Keyed& r : records) {
    // The first field is only filler, since collect_group_lists reads it but never uses it. The
    // page, in the third field, decides where a record goes.
    text += record({"9999999" + r.occurrence, r.id, r.page, line_text(r.line),
                    column_text(r.column), r.word, r.id, r.occurrence});
  }
  env.dir.write("wrd_08.txt", text);
}

std::string six(const Keyed& r) {
  return record({r.page, line_text(r.line), column_text(r.column), r.word, r.id, r.occurrence});
}
// The id leads so that a text sort brings the occurrences of one word together; it also keeps its
// place after the word.
std::string by_id(const Keyed& r) {
  return record({r.id, r.page, line_text(r.line), column_text(r.column), r.word, r.id,
                 r.occurrence});
}
// The group, already padded to 5 bytes by the caller, follows the id, and the second id is left
// out.
std::string all_groups(const Keyed& r, std::string_view group) {
  return record({r.id, group, r.page, line_text(r.line), column_text(r.column), r.word,
                 r.occurrence});
}

TEST(CollectGroupListsTest, PagesInGroupListOrderEachInKeyedOrder) {
  TestEnv env;
  const Keyed a{"page_01.htm", 10, 5, "alpha", "id00000002", "1"};
  const Keyed b{"page_02.htm", 3, 1, "beta", "id00000000", "2"};
  const Keyed c{"page_01.htm", 9, 12, "gamma", "id00000001", "1"};
  const Keyed d{"page_02.htm", 3, 12, "beta", "id00000000", "1"};
  const Keyed e{"page_01.htm", 10, 12, "alpha", "id00000002", "2"};
  const Keyed f{"page_03.htm", 1, 1, "delta", "id00000004", "1"};
  write_keyed_list(env, {a, b, c, d, e, f});
  // Page 2 is listed before page 1, so the unsorted wrd_11_1.txt must start with b and d, while
  // the sorted wrd_12_1.txt starts with page 1.
  env.dir.write("group_search_1.txt", record({"page_02.htm"}) + record({"page_01.htm"}));
  env.dir.write("group_search_2.txt", record({"page_03.htm"}));
  collect_group_lists(env.ctx, 2);

  EXPECT_EQ(env.console.out, "processed 40%\n");
  EXPECT_EQ(env.dir.read("wrd_10_01.txt"), six(a) + six(c) + six(e));
  EXPECT_EQ(env.dir.read("wrd_10_02.txt"), six(b) + six(d));
  EXPECT_EQ(env.dir.read("wrd_10_03.txt"), six(f));
  EXPECT_EQ(env.dir.read("wrd_11_1.txt"), six(b) + six(d) + six(a) + six(c) + six(e));
  EXPECT_EQ(env.dir.read("wrd_13_1.txt"), by_id(b) + by_id(d) + by_id(a) + by_id(c) + by_id(e));
  // Line 9 before line 10, column 5 before column 12.
  EXPECT_EQ(env.dir.read("wrd_12_1.txt"), six(c) + six(a) + six(e) + six(b) + six(d));
  // Sorted by id first: b and d share id00000000, c has id00000001, a and e have id00000002.
  EXPECT_EQ(env.dir.read("wrd_14_1.txt"), by_id(b) + by_id(d) + by_id(c) + by_id(a) + by_id(e));
  EXPECT_EQ(env.dir.read("wrd_11_2.txt"), six(f));
  // wrd_15.txt is not sorted by this stage, so it keeps the order in which groups and their pages
  // were visited.
  EXPECT_EQ(env.dir.read("wrd_15.txt"), all_groups(b, "    1") + all_groups(d, "    1") +
                                            all_groups(a, "    1") + all_groups(c, "    1") +
                                            all_groups(e, "    1") + all_groups(f, "    2"));
}

TEST(CollectGroupListsTest, WideGroupNumbersAndEmptyGroups) {
  TestEnv env;
  const Keyed a{"page_12.htm", 1, 1, "alpha", "id00000000", "1"};
  write_keyed_list(env, {a});
  for (int g = 1; g <= 11; ++g) env.dir.write("group_search_" + std::to_string(g) + ".txt", "");
  env.dir.write("group_search_12.txt", record({"page_12.htm"}));
  collect_group_lists(env.ctx, 13);  // the last list is missing: read as empty
  EXPECT_EQ(env.dir.read("wrd_15.txt"), all_groups(a, "   12"));
  for (const char* name : {"wrd_11_1.txt", "wrd_12_1.txt", "wrd_13_1.txt", "wrd_14_1.txt",
                           "wrd_11_13.txt", "wrd_12_13.txt"}) {
    EXPECT_TRUE(env.dir.exists(name)) << name;
    EXPECT_EQ(env.dir.read(name), "") << name;
  }
}

TEST(CollectGroupListsTest, TheEmptyPageNameOfAnEmptyIndex) {
  TestEnv env;
  env.dir.write("wrd_08.txt", "");
  // This is one record with an empty field, not an empty file, so the page loop runs once and the
  // page list gets a name without a number.
  env.dir.write("group_search_1.txt", "\"\"\r\n");
  collect_group_lists(env.ctx, 1);
  EXPECT_TRUE(env.dir.exists("wrd_10_.txt"));
  EXPECT_EQ(env.dir.read("wrd_10_.txt"), "");
  EXPECT_EQ(env.dir.read("wrd_12_1.txt"), "");
  EXPECT_EQ(env.dir.read("wrd_15.txt"), "");
}

}  // namespace
}  // namespace docbase::reference
