#include "reference/index/occurrence_files.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "reference/index/index_test_support.h"
#include "run/strings.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::record;
using testing::TestEnv;

// An occurrence file's line: page, line, column, word, word id.
std::string line_of(std::string_view page, std::string_view word,
                    std::string_view id = "id00000007") {
  return record({page, "         1", "     1", word, id});
}

void write_file(TestEnv& t, const std::string& id, std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  t.dir.write(occurrence_file(id), text);
}

TEST(OccurrenceFiles, NextPageAfterTheRunsOfAPage) {
  TestEnv t;
  write_file(t, "id00000007",
             {line_of("page_01.htm", "abc"), line_of("page_01.htm", "abc"),
              line_of("page_03.htm", "see:page_01.htm"), line_of("page_01.htm", "abc"),
              line_of("page_04.htm", "abc"), line_of("page_02.htm", "abc")});
  struct Case {
    const char* page;
    const char* next;
  };
  const Case cases[] = {
      {"page_01.htm", "page_03.htm"},  // a run followed by a greater page
      {"page_03.htm", ""},             // its only run is followed by a smaller page
      {"page_04.htm", ""},
      {"page_02.htm", ""},             // the last run
      {"page_09.htm", ""},             // no run at all
  };
  for (const auto& c : cases) EXPECT_EQ(next_page_after(*t.fs, "id00000007", c.page), c.next) << c.page;
  EXPECT_EQ(next_page_after(*t.fs, "id00000099", "page_01.htm"), "");  // no file
}

TEST(OccurrenceFiles, LaterRunsAreTriedWhenTheFirstIsFollowedBySmallerPages) {
  TestEnv t;
  write_file(t, "id00000007",
             {line_of("page_03.htm", "abc"), line_of("page_01.htm", "abc"),
              line_of("page_03.htm", "abc"), line_of("page_03.htm", "abc"),
              line_of("page_05.htm", "abc"), line_of("page_03.htm", "abc"),
              line_of("page_07.htm", "abc")});
  EXPECT_EQ(next_page_after(*t.fs, "id00000007", "page_03.htm"), "page_05.htm");
  EXPECT_EQ(next_page_after(*t.fs, "id00000007", "page_01.htm"), "page_03.htm");
  EXPECT_EQ(next_page_after(*t.fs, "id00000007", "page_05.htm"), "");
}

TEST(OccurrenceFiles, LastOccurrenceInTheFirstRunOfLinesNamingThePage) {
  TestEnv t;
  const std::string id = "id00000005";
  write_file(t, id,
             {line_of("page_01.htm", "w", id), line_of("page_02.htm", "xpage_03.html", id),
              line_of("page_02.htm", "w", id), line_of("page_03.htm", "w", id),
              line_of("page_02.htm", "w", id),  // a second run is not reached
              line_of("page_04.htm", "xpage_01.html", id)});
  struct Case {
    const char* page;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"page_01.htm", 1},  // line 6 names it again, after the first run
      {"page_02.htm", 3},
      {"page_03.htm", 2},  // first named inside the word of line 2
      {"page_04.htm", 6},
      {"page_09.htm", 6},  // named nowhere: the number of lines
      {"", 6},             // an empty name is found nowhere
      {"PAGE_01.HTM", 6},  // case-sensitive
      {"_02", 3},          // any substring counts
  };
  for (const auto& c : cases) {
    EXPECT_EQ(last_occurrence_on_page(*t.fs, id, c.page), c.expected) << c.page;
  }
  EXPECT_EQ(last_occurrence_on_page(*t.fs, "id00000099", "page_01.htm"), 0);  // no file
}

TEST(OccurrenceFiles, WordIdsInALine) {
  const WordIdSet ids = {"id00000001", "id00000012", "id000000123", "id12345678"};
  struct Case {
    const char* line;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"\"page_01.htm\",\"x\",\"id00000001\"", {"id00000001"}},
      {"xid00000012y", {"id00000012"}},
      // A longer digit run holds every id its leading digits make.
      {"id000000123", {"id00000012", "id000000123"}},
      {"id00000001id12345678 id00000001", {"id00000001", "id12345678"}},
      {"ID00000001 id0000001 i d00000001", {}},
      {"", {}},
  };
  std::vector<std::string> found;
  for (const auto& c : cases) {
    word_ids_in(c.line, ids, &found);
    EXPECT_EQ(found, c.found) << c.line;
  }
}

TEST(OccurrenceFiles, EachIdGetsTheLinesThatHoldIt) {
  TestEnv t;
  const std::string own_a = line_of("page_01.htm", "alpha", "id00000000");
  const std::string foreign = line_of("page_02.htm", "zid00000000", "id00000004");
  const std::string own_b = line_of("page_03.htm", "beta", "id00000004");
  t.dir.write("wrd_03.txt", own_a + foreign + own_b);
  write_occurrence_files(*t.fs, {"id00000000", "id00000004", "id00000009"});
  EXPECT_EQ(t.dir.read("id00000000.txt"), own_a + foreign);
  EXPECT_EQ(t.dir.read("id00000004.txt"), foreign + own_b);
  EXPECT_EQ(t.dir.read("id00000009.txt"), "");  // no line holds it
}

// Lines whose words hold ids in every form: inside other text, followed by
// more digits, in capitals, with too few digits, two in a row.
TEST(OccurrenceFiles, TheFilesAreWhatTheStringSearchFindsOnRandomLists) {
  TestEnv t;
  std::mt19937 random(17);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto id_of = [](int n) { return "id" + pad_left(n, 8, '0'); };
  int foreign = 0;
  for (int round = 0; round < 20; ++round) {
    WordIdSet ids;
    std::string text;
    for (int line = 0; line < 40; ++line) {
      const std::string own = id_of(pick(30));
      ids.insert(own);
      const std::string other = id_of(pick(30));
      std::string word = "word";
      switch (pick(8)) {
        case 0: word = "x" + other + "y"; break;
        case 1: word = other + std::to_string(pick(10)); break;
        case 2: word = "ID" + other.substr(2); break;
        case 3: word = other.substr(0, 9); break;
        case 4: word = other + other; break;
        case 5: word = "page_0" + std::to_string(pick(9)) + ".htm"; break;
        default: break;
      }
      text += line_of("page_0" + std::to_string(1 + pick(4)) + ".htm", word, own);
    }
    ids.insert(id_of(99));  // in no line
    t.dir.write("wrd_03.txt", text);
    write_occurrence_files(*t.fs, ids);
    for (const std::string& id : ids) {
      t.ctx.shell.findstr(id, "wrd_03.txt", false, Redirect::to("found.txt"));
      const std::string expected = t.dir.read("found.txt");
      ASSERT_EQ(t.dir.read(occurrence_file(id)), expected) << id << " round " << round;
      for (const std::string& line : testing::file_lines(*t.fs, "found.txt")) {
        if (!line.ends_with(",\"" + id + "\"")) ++foreign;
      }
    }
  }
  EXPECT_GT(foreign, 100);  // lines of other words whose text holds the id
}

}  // namespace
}  // namespace docbase::reference
