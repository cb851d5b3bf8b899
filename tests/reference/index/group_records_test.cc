/*
 * Checks the next page that write_group_records adds to each group record, and the occurrence
 * files it is read from. Unlike a test with hand-written input, build_index runs the real stages
 * from extraction onwards, so the word ids come from number_words and depend on the sorted word
 * list. An id is the zero-based place of the word's first record in that list, which is why a word
 * with several records leaves a gap before the next id. The tests then compare short text forms of
 * the records.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "reference/index/index.h"
#include "reference/index/index_test_support.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::crlf;
using testing::file_lines;
using testing::file_records;
using testing::TestEnv;

// Writes the numbered pages (one line of text each) and builds the index;
// gives the number of groups.
std::int64_t build_index(TestEnv& env, const std::vector<std::string>& page_texts,
                         int file_count) {
  // The name has a fixed 0 before the number, so this works for up to nine pages.
  for (std::size_t i = 0; i < page_texts.size(); ++i) {
    env.dir.write("page_0" + std::to_string(i + 1) + ".htm", crlf({"<br>" + page_texts[i]}));
  }
  // The order is fixed, as the stages hand their results on through files: write_group_records,
  // for example, needs the wrd_12_ lists of collect_group_lists and the wrd_03.txt made before it.
  extract_words(env.ctx);
  number_words(env.ctx);
  const std::int64_t group_count = form_page_groups(env.ctx, file_count);
  collect_group_lists(env.ctx, group_count);
  write_group_records(env.ctx, group_count);
  return group_count;
}

// "page word occurrence -> next" of each group record of group g.
std::vector<std::string> next_pages(TestEnv& env, int g) {
  std::vector<std::string> out;
  // Line, column and id are left out, so a case shows only what decides the next page. A word
  // without a next page ends in "-> " with nothing after it.
  for (const auto& r : file_records(*env.fs, "wrd_24_" + std::to_string(g) + ".txt", 7)) {
    out.push_back(r[0] + " " + r[3] + " " + r[5] + " -> " + r[6]);
  }
  return out;
}

// The lines of wrd_03.txt that contain text, as the string search gives them.
std::vector<std::string> wrd_03_lines_with(TestEnv& env, const std::string& text) {
  // Finds the expected lines by a plain substring test over the whole line, so a word that merely
  // contains the id counts as well.
  std::vector<std::string> lines;
  for (const std::string& line : file_lines(*env.fs, "wrd_03.txt")) {
    if (line.find(text) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

TEST(WriteGroupRecordsTest, NextPagesOfAWordOnPagesOneThreeAndFour) {
  TestEnv env;
  // With three pages to a group, pages 1 to 3 form group 1 and page 4 forms group 2.
  const std::int64_t group_count =
      build_index(env, {"alpha alpha", "other", "alpha", "alpha zeta"}, 3);
  ASSERT_EQ(group_count, 2);
  // Both occurrences on page 1 skip to page 3, never to their own page, and page 3 leads to page 4
  // although that lies in the other group.
  EXPECT_EQ(next_pages(env, 1), (std::vector<std::string>{
                                    "page_01.htm alpha 1 -> page_03.htm",
                                    "page_01.htm alpha 2 -> page_03.htm",
                                    "page_02.htm other 1 -> ",
                                    "page_03.htm alpha 3 -> page_04.htm"}));
  EXPECT_EQ(next_pages(env, 2), (std::vector<std::string>{"page_04.htm alpha 4 -> ",
                                                          "page_04.htm zeta 1 -> "}));
  // Full records: the group record carries the sorted list's six fields.
  const auto records = file_records(*env.fs, "wrd_24_1.txt", 7);
  // The first six fields must equal the sorted list record for record; only the seventh, the next
  // page, is new.
  const auto sorted = file_records(*env.fs, "wrd_12_1.txt", 6);
  ASSERT_EQ(records.size(), sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    EXPECT_EQ(std::vector<std::string>(records[i].begin(), records[i].begin() + 6), sorted[i]);
  }
  // One occurrence file per word, the k-th line holding occurrence k.
  const auto alpha = file_lines(*env.fs, "id00000000.txt");
  EXPECT_EQ(alpha, wrd_03_lines_with(env, "id00000000"));
  ASSERT_EQ(alpha.size(), 4u);
  EXPECT_NE(alpha[1].find("\"    11\""), std::string::npos);  // occurrence 2, column 11
  // alpha has four records, places 0 to 3, so "other" gets id00000004 and zeta id00000005.
  EXPECT_EQ(file_lines(*env.fs, "id00000004.txt").size(), 1u);
  EXPECT_EQ(file_lines(*env.fs, "id00000005.txt").size(), 1u);
  // The working files of the stage are gone.
  for (const std::string& name : env.dir.names()) {
    EXPECT_EQ(name.rfind("next_page_", 0), std::string::npos) << name;
  }
}

TEST(WriteGroupRecordsTest, AWordOnOnePageHasNoNextPage) {
  TestEnv env;
  build_index(env, {"solo solo solo", "other"}, 1);
  // Three occurrences on the same page do not make a next page; the field stays empty for each of
  // them.
  EXPECT_EQ(next_pages(env, 1), (std::vector<std::string>{"page_01.htm solo 1 -> ",
                                                          "page_01.htm solo 2 -> ",
                                                          "page_01.htm solo 3 -> ",
                                                          "page_02.htm other 1 -> "}));
}

TEST(WriteGroupRecordsTest, AWordHoldingAnotherWordsIdJoinsItsOccurrenceFileAfterIt) {
  TestEnv env;
  // alpha sorts first: id00000000. The word on page 4 holds that id.
  build_index(env, {"alpha", "beta", "alpha", "zid00000000"}, 4);
  const auto alpha = file_lines(*env.fs, "id00000000.txt");
  EXPECT_EQ(alpha, wrd_03_lines_with(env, "id00000000"));
  ASSERT_EQ(alpha.size(), 3u);
  // The longer word sorts after alpha, so its line comes last in the file.
  EXPECT_NE(alpha[2].find("zid00000000"), std::string::npos);
  // So the search finds page 4 after alpha's last page.
  EXPECT_EQ(next_pages(env, 1), (std::vector<std::string>{
                                    "page_01.htm alpha 1 -> page_03.htm",
                                    "page_02.htm beta 1 -> ",
                                    "page_03.htm alpha 2 -> page_04.htm",
                                    "page_04.htm zid00000000 1 -> "}));
}

TEST(WriteGroupRecordsTest, AWordHoldingAnotherWordsIdJoinsItsOccurrenceFileBeforeIt) {
  TestEnv env;
  // 0id00000002 (two records) sorts first, so alpha gets id00000002, and
  // the file of alpha starts with the lines of pages 1 and 4.
  build_index(env, {"0id00000002 alpha", "alpha", "other", "0id00000002"}, 4);
  const auto alpha = file_lines(*env.fs, "id00000002.txt");
  EXPECT_EQ(alpha, wrd_03_lines_with(env, "id00000002"));
  ASSERT_EQ(alpha.size(), 4u);
  // The file lists pages 1, 4, 1, 2. For alpha on page 1 the search gives page 4, which follows
  // the first line of page 1, and not alpha's own page 2.
  EXPECT_EQ(next_pages(env, 1), (std::vector<std::string>{
                                    "page_01.htm 0id00000002 1 -> page_04.htm",
                                    "page_01.htm alpha 1 -> page_04.htm",
                                    "page_02.htm alpha 2 -> ",
                                    "page_03.htm other 1 -> ",
                                    "page_04.htm 0id00000002 2 -> "}));
}

TEST(WriteGroupRecordsTest, AWordInTwoGroupsHasOneOccurrenceFile) {
  TestEnv two_groups;
  // Pages 1 and 2 form group 1 and page 3 forms group 2, so "shared" is named in the lists of both
  // groups.
  const std::int64_t group_count = build_index(two_groups, {"shared", "other", "shared"}, 2);
  ASSERT_EQ(group_count, 2);
  EXPECT_EQ(next_pages(two_groups, 1), (std::vector<std::string>{
                                           "page_01.htm shared 1 -> page_03.htm",
                                           "page_02.htm other 1 -> "}));
  EXPECT_EQ(next_pages(two_groups, 2),
            (std::vector<std::string>{"page_03.htm shared 2 -> "}));
  EXPECT_EQ(file_lines(*two_groups.fs, "id00000001.txt").size(), 2u);
  std::vector<std::string> id_files;
  // The ids of all groups go into one set before any file is written, so two words give two files,
  // however many groups name them.
  for (const std::string& name : two_groups.dir.names()) {
    if (name.rfind("id", 0) == 0) id_files.push_back(name);
  }
  EXPECT_EQ(id_files, (std::vector<std::string>{"id00000000.txt", "id00000001.txt"}));
}

TEST(WriteGroupRecordsTest, EmptyIndexGivesEmptyRecordFiles) {
  TestEnv env;
  // The text "ab" yields no word record, but the page still forms a group, so the group's record
  // file must exist and be empty.
  const std::int64_t group_count = build_index(env, {"ab"}, 1);
  EXPECT_EQ(group_count, 1);
  EXPECT_TRUE(env.dir.exists("wrd_24_1.txt"));
  EXPECT_EQ(env.dir.read("wrd_24_1.txt"), "");
  for (const std::string& name : env.dir.names()) {
    EXPECT_NE(name.rfind("id", 0), 0u) << name;
  }
}

}  // namespace
}  // namespace docbase::reference
