/*
 * Checks how form_page_groups cuts the pages of wrd_07.txt into group lists. Each test writes a
 * keyed list, runs the grouping with some file_count and compares the returned group count or the
 * list files. The group_search files hold quoted records, built by page_list, while the
 * group_page_all files hold plain lines, built by crlf.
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
using testing::crlf;
using testing::line_text;
using testing::record;
using testing::TestEnv;

// wrd_07.txt with two records per page, in the given order.
void write_keyed_list(TestEnv& env, const std::vector<std::string>& pages) {
  std::string text;
  for (const std::string& page : pages) {
    // Two records per page make the grouping meet repeats, so a count of records instead of pages
    // would show up in the group sizes.
    for (int line = 1; line <= 2; ++line) {
      text += record({"99999999", "id00000000", page, line_text(line), column_text(1), "word",
                      "id00000000", "1"});
    }
  }
  env.dir.write("wrd_07.txt", text);
}

std::string page_list(std::initializer_list<std::string_view> pages) {
  std::string text;
  for (std::string_view page : pages) text += record({page});
  return text;
}

TEST(FormPageGroupsTest, GroupsOfFileCountPages) {
  TestEnv env;
  write_keyed_list(env, {"page_1.htm", "page_2.htm", "page_3.htm", "page_4.htm"});
  const std::int64_t group_count = form_page_groups(env.ctx, 3);
  EXPECT_EQ(group_count, 2);
  EXPECT_EQ(env.dir.read("group_search_1.txt"), page_list({"page_1.htm", "page_2.htm", "page_3.htm"}));
  EXPECT_EQ(env.dir.read("group_search_2.txt"), page_list({"page_4.htm"}));
  EXPECT_EQ(env.dir.read("group_page_all.txt"),
            crlf({"page_1.htm", "page_2.htm", "page_3.htm", "page_4.htm"}));
  EXPECT_EQ(env.dir.read("group_page_all_sort.txt"), env.dir.read("group_page_all.txt"));
}

// The third page reaches file_count, which closes group 1 and opens group 2 at once, before it is
// known whether another page follows. The returned count includes that empty group.
TEST(FormPageGroupsTest, AFullLastGroupLeavesAnEmptyGroupAfterIt) {
  TestEnv env;
  // One of four pages has no word: it is in no list.
  write_keyed_list(env, {"page_1.htm", "page_3.htm", "page_4.htm"});
  const std::int64_t group_count = form_page_groups(env.ctx, 3);
  EXPECT_EQ(group_count, 2);
  EXPECT_EQ(env.dir.read("group_search_1.txt"), page_list({"page_1.htm", "page_3.htm", "page_4.htm"}));
  EXPECT_TRUE(env.dir.exists("group_search_2.txt"));
  EXPECT_EQ(env.dir.read("group_search_2.txt"), "");
}

// The first page sets the group size to 1 without a size test. The second makes it 2, which is no
// longer equal to file_count, so the group never closes.
TEST(FormPageGroupsTest, OneInputFilePutsEveryPageInGroupOne) {
  TestEnv env;
  write_keyed_list(env, {"page_01.htm", "page_02.htm"});
  const std::int64_t group_count = form_page_groups(env.ctx, 1);
  EXPECT_EQ(group_count, 1);
  EXPECT_EQ(env.dir.read("group_search_1.txt"), page_list({"page_01.htm", "page_02.htm"}));
  EXPECT_FALSE(env.dir.exists("group_search_2.txt"));
}

// page_2.htm comes back after another page, so comparing with the current page alone would list it
// twice; the set of listed pages stops that. The plain list keeps the order of first appearance,
// and only the sorted copy is in name order.
TEST(FormPageGroupsTest, APageListedBeforeIsNotListedAgain) {
  TestEnv env;
  write_keyed_list(env, {"page_2.htm", "page_1.htm", "page_2.htm"});
  form_page_groups(env.ctx, 5);
  EXPECT_EQ(env.dir.read("group_page_all.txt"), crlf({"page_2.htm", "page_1.htm"}));
  EXPECT_EQ(env.dir.read("group_page_all_sort.txt"), crlf({"page_1.htm", "page_2.htm"}));
}

// Reading past the end gives an empty page name, which is listed like any other: a blank line in
// the plain lists, a pair of quotes in the group list.
TEST(FormPageGroupsTest, NoIndexedWordGivesOneGroupOfAnEmptyName) {
  TestEnv env;
  env.dir.write("wrd_07.txt", "");
  const std::int64_t group_count = form_page_groups(env.ctx, 3);
  EXPECT_EQ(group_count, 1);
  EXPECT_EQ(env.dir.read("group_page_all.txt"), "\r\n");
  EXPECT_EQ(env.dir.read("group_search_1.txt"), "\"\"\r\n");
  EXPECT_EQ(env.dir.read("group_page_all_sort.txt"), "\r\n");
}

}  // namespace
}  // namespace docbase::reference
