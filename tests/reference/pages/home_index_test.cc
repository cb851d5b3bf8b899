/*
 * Runs the home index builder and the line counter on small lists and compares what they leave
 * behind. The build tests write occurrence lists and wrd_15.txt from the same Occ values, call
 * build_home_index, and compare index.htm with a page put together by index_page and the link
 * helpers. The top of that expected page comes from the program's own writer, so the rows and
 * closing lines are pinned here, not the wording of the top. The random test sets the one-pass
 * count table against find_count, whose numbers it must equal.
 */
#include "reference/pages/home_index.h"

#include <gtest/gtest.h>

#include <random>

#include "pages/page_pieces.h"
#include "reference/index/index_test_support.h"
#include "reference/pages/pages.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::crlf;
using testing::read_lines;
using testing::record;
using testing::TestEnv;

struct Occ {
  std::string page;
  int line;
  std::string word;
  std::string id;
  int number;
};

// wrd_11_G.txt of a group and its records in wrd_15.txt.
std::string group_list(const std::vector<Occ>& occurrences) {
  std::string text;
  for (const auto& o : occurrences) {
    // Six fields, the word before the id and the number last. A line count matches the id anywhere
    // in such a line, the word field included.
    text += record({o.page, testing::line_text(o.line), testing::column_text(1), o.word, o.id,
                    std::to_string(o.number)});
  }
  return text;
}

std::string all_groups_records(int group, const std::vector<Occ>& occurrences) {
  std::string text;
  for (const auto& o : occurrences) {
    text += record({o.id, pad_left(group, 5), o.page, testing::line_text(o.line),
                    testing::column_text(1), o.word, std::to_string(o.number)});
  }
  return text;
}

// The home index: the program's top of the index pages, the search hint,
// the rows and the closing lines.
std::vector<std::string> index_page(TestEnv& t, std::initializer_list<std::string> rows) {
  {
    TextWriter top(*t.fs, "top.htm");
    write_index_top(t.ctx, top);
    top.close();
  }
  std::vector<std::string> lines = read_lines(*t.fs, "top.htm");
  lines.insert(lines.end(), {"<br><br>", "Use a combination of two keys (CTRL + F) to search.", "<br><br>"});
  lines.insert(lines.end(), rows);
  lines.insert(lines.end(), {"</body>", "</html>"});
  return lines;
}

// The count is text, not a number, so a test can also ask for a link whose count is empty. For
// group 2 and count 2 the link reads i_2, a comma, two spaces, 2.
std::string link(int group, const std::string& id, const std::string& count) {
  return "&nbsp;&nbsp;<a href=\"i_" + std::to_string(group) + ".htm#" + id + "\" id=\"" + id +
         "\">(i_" + std::to_string(group) + ",&nbsp;&nbsp;" + count + ")</a>";
}

// The form of the very last entry of the index: no comma and no count, since no count is made for
// it.
std::string last_link(int group, const std::string& id) {
  return "&nbsp;&nbsp;<a href=\"i_" + std::to_string(group) + ".htm#" + id + "\" id=\"" + id +
         "\">(i_" + std::to_string(group) + ")</a>";
}

TEST(HomeIndex, TwoGroupsWithCountsAndTheLastEntryWithout) {
  TestEnv t;
  const std::vector<Occ> group1 = {{"page_01.htm", 1, "alpha", "id00000000", 1},
                                   {"page_01.htm", 1, "beta", "id00000004", 1},
                                   {"page_01.htm", 2, "Beta", "id00000004", 2}};
  // A word whose text holds alpha's id counts as a line of alpha too.
  const std::vector<Occ> group2 = {{"page_02.htm", 1, "alpha", "id00000000", 2},
                                   {"page_02.htm", 1, "id00000000x", "id00000001", 1},
                                   {"page_02.htm", 2, "gamma", "id00000007", 1}};
  t.dir.write("wrd_11_1.txt", group_list(group1));
  t.dir.write("wrd_11_2.txt", group_list(group2));
  // Group 1 is written whole before group 2, so alpha's records lie apart here, yet the expected
  // page has both its links in one row: the rows follow the word ids, not the order of this file.
  t.dir.write("wrd_15.txt", all_groups_records(1, group1) + all_groups_records(2, group2));

  build_home_index(t.ctx);

  EXPECT_EQ(t.dir.read("index.htm"),
            crlf(index_page(t, {"alpha", link(1, "id00000000", "1"), link(2, "id00000000", "2"),
                             "<br>", "id00000000x", link(2, "id00000001", "1"), "<br>", "beta",
                             link(1, "id00000004", "2"), "<br>", "gamma",
                             last_link(2, "id00000007")})));
  EXPECT_EQ(t.console.out, "processed 60%\nprocessed 70%\nprocessed 80%\n");
  // Each count file holds what the group's last line count wrote.
  EXPECT_EQ(t.dir.read("wrd_11_1_count.txt"), "\r\n---------- WRD_11_1.TXT: 2\r\n");
  // Group 1 was last counted for beta, on 2 lines. Group 2 was last counted for id00000001, on 1
  // line, because gamma ends the index and is not counted.
  EXPECT_EQ(t.dir.read("wrd_11_2_count.txt"), "\r\n---------- WRD_11_2.TXT: 1\r\n");
}

TEST(HomeIndex, OneRecordHasNoCountAndNoEightyPercentLine) {
  TestEnv t;
  const std::vector<Occ> group1 = {{"page_01.htm", 1, "solo", "id00000000", 1}};
  t.dir.write("wrd_11_1.txt", group_list(group1));
  t.dir.write("wrd_15.txt", all_groups_records(1, group1));
  build_home_index(t.ctx);
  EXPECT_EQ(t.dir.read("index.htm"), crlf(index_page(t, {"solo", last_link(1, "id00000000")})));
  EXPECT_EQ(t.console.out, "processed 60%\nprocessed 70%\n");
  EXPECT_FALSE(t.dir.exists("wrd_11_1_count.txt"));
}

TEST(HomeIndex, ThreeRecordsPrintTheEightyPercentLine) {
  TestEnv t;
  // Three records but a single entry: the 80% line depends on the number of records, not on how
  // many links are shown.
  const std::vector<Occ> group1 = {{"page_01.htm", 1, "one", "id00000000", 1},
                                   {"page_01.htm", 2, "one", "id00000000", 2},
                                   {"page_01.htm", 3, "one", "id00000000", 3}};
  t.dir.write("wrd_11_1.txt", group_list(group1));
  t.dir.write("wrd_15.txt", all_groups_records(1, group1));
  build_home_index(t.ctx);
  EXPECT_EQ(t.console.out, "processed 60%\nprocessed 70%\nprocessed 80%\n");
  EXPECT_EQ(t.dir.read("index.htm"), crlf(index_page(t, {"one", last_link(1, "id00000000")})));
}

TEST(HomeIndex, NoRecordsNoRows) {
  TestEnv t;
  t.dir.write("wrd_15.txt", "");
  build_home_index(t.ctx);
  EXPECT_EQ(t.dir.read("index.htm"), crlf(index_page(t, {})));
}

TEST(HomeIndex, ACountThatCannotBeReadShowsThePreviousOne) {
  TestEnv t;
  // Group 3 has no occurrence list, so its counts cannot be read.
  const std::vector<Occ> group1 = {{"page_01.htm", 1, "alpha", "id00000000", 2},
                                   {"page_01.htm", 2, "alpha", "id00000000", 3},
                                   {"page_01.htm", 3, "gamma", "id00000008", 1}};
  const std::vector<Occ> group3 = {{"page_07.htm", 1, "alpha", "id00000000", 1},
                                   {"page_07.htm", 1, "beta", "id00000005", 1}};
  t.dir.write("wrd_11_1.txt", group_list(group1));
  t.dir.write("wrd_15.txt", all_groups_records(3, group3) + all_groups_records(1, group1));
  build_home_index(t.ctx);
  // Rows in id order: alpha in group 1 reads 2 from its list, then alpha and beta in group 3 find
  // nothing to read and repeat that 2. gamma is last and shows none.
  EXPECT_EQ(t.dir.read("index.htm"),
            crlf(index_page(t, {"alpha", link(1, "id00000000", "2"), link(3, "id00000000", "2"),
                             "<br>", "beta", link(3, "id00000005", "2"), "<br>", "gamma",
                             last_link(1, "id00000008")})));
  // Before any count was read, the count is empty.
  t.dir.write("wrd_15.txt", all_groups_records(3, group3));
  build_home_index(t.ctx);
  EXPECT_NE(t.dir.read("index.htm").find(link(3, "id00000000", "")), std::string::npos);
}

// The count line of the lines that hold the text, case kept; a missing
// file leaves the count file empty and says so.
TEST(FindCount, CountsTheLinesHoldingTheText) {
  struct Case {
    const char* id;
    const char* file;
    const char* count;  // what the count file holds
    const char* err;
  };
  const Case cases[] = {
      {"id00000012", "wrd_11_1.txt", "\r\n---------- WRD_11_1.TXT: 2\r\n", ""},
      {"id", "wrd_11_9.txt", "", "File not found - WRD_11_9.TXT\n"},
  };
  for (const auto& c : cases) {
    TestEnv t;
    // Lines end in LF or CR LF here. The first two hold the id in lower case; the third has it in
    // capitals and does not match, which gives 2.
    t.dir.write("wrd_11_1.txt", "\"id00000012\",\"x\"\nid00000012\r\nID00000012\rother");
    find_count(t.ctx, c.id, c.file, "count.txt");
    EXPECT_EQ(t.dir.read("count.txt"), c.count) << c.file;
    EXPECT_EQ(t.console.err, c.err) << c.file;
  }
}

// The line counter's own answer for one id.
std::int64_t literal_count(TestEnv& t, const std::string& id, const std::string& file) {
  find_count(t.ctx, id, file, "literal_count.txt");
  TextReader reader(*t.fs, "literal_count.txt");
  while (!reader.at_end()) {
    const std::string line = reader.read_line();
    // The first line of a count file is empty and has no colon. In the second, the text after the
    // colon, such as " 2", is the number.
    const auto colon = line.find(':');
    if (colon != std::string::npos) return nearest_integer(line.substr(colon + 1));
  }
  // Reached for an empty count file, as a missing list leaves it; -1 cannot be a real count.
  return -1;
}

TEST(CountTable, EqualsTheLineCounterOnRandomLists) {
  TestEnv t;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> kind(0, 7);
  const auto random_id = [&](int digits) {
    std::string id = "id";
    // Only the digits 0 to 2 are used, so that ids often share digits and one id may turn up
    // inside another's digit run.
    for (int i = 0; i < digits; ++i) id += static_cast<char>('0' + digit(random) % 3);
    return id;
  };
  for (int round = 0; round < 15; ++round) {
    WordIdSet ids;
    // About one id in eight has nine digits and may begin with one of the eight-digit ids. Equal
    // draws fall together in the set, so it may hold fewer than 12.
    for (int i = 0; i < 12; ++i) ids.insert(random_id(kind(random) == 0 ? 9 : 8));
    const std::vector<std::string> pool(ids.begin(), ids.end());
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::string text;
    for (int line = 0; line < 60; ++line) {
      // Words holding ids, ids inside longer digit runs, several ids a line.
      std::string word = "w";
      switch (kind(random)) {
        case 0: word = pool[pick(random)] + "x"; break;
        case 1: word = "x" + pool[pick(random)] + std::to_string(digit(random)); break;
        case 2: word = pool[pick(random)] + pool[pick(random)]; break;
        // An extra i before the id: a search that has taken the first i must still find the id
        // that starts at the second.
        case 3: word = "iid" + pool[pick(random)].substr(2); break;
        default: break;
      }
      text += record({"page_01.htm", "         1", "     1", word, pool[pick(random)], "1"});
    }
    t.dir.write("wrd_11_9.txt", text);
    const auto table = count_lines_containing_ids(*t.fs, "wrd_11_9.txt", ids);
    ASSERT_TRUE(table.has_value());
    for (const auto& id : ids) {
      // at throws for an absent key, so an id that no line holds must be in the table with 0.
      ASSERT_EQ(table->at(id), literal_count(t, id, "wrd_11_9.txt")) << id << " round " << round;
    }
  }
  EXPECT_FALSE(count_lines_containing_ids(*t.fs, "wrd_11_8.txt", {"id00000001"}).has_value());
}

TEST(CountTable, WordIdForm) {
  EXPECT_TRUE(is_word_id("id00000000"));
  EXPECT_TRUE(is_word_id("id123456789"));
  EXPECT_FALSE(is_word_id("id1234567"));  // seven digits
  EXPECT_FALSE(is_word_id("id"));
  EXPECT_FALSE(is_word_id(""));
  EXPECT_FALSE(is_word_id("ID00000001"));
  EXPECT_FALSE(is_word_id("id0000000x"));
}

}  // namespace
}  // namespace docbase::reference
