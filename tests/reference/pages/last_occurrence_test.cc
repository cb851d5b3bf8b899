/*
 * Checks the occurrence lookups at three levels: a small file with line numbers worked out by
 * hand, the one-read lookup of several pages, and the table for a whole group. The one-page lookup
 * is the yardstick for the other two, so its own values are pinned first. The random tests use
 * fixed seeds and write the occurrence files and both group files before a table is built from
 * them. The table is then walked forward in record order, each page opened before its values are
 * asked for.
 */
#include "reference/pages/last_occurrence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "reference/pages/pages_test_support.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::crlf;
using testing::record;
using testing::TestEnv;

// Line and column are constant filler, because a lookup searches the whole line for the page name.
// That is also why a page name inside word counts.
std::string occurrence_line(const std::string& page, const std::string& word,
                            const std::string& id) {
  return record({page, "         1", "     1", word, id});
}

TEST(LastOccurrenceOnPage, LiteralRule) {
  TestEnv t;
  const std::string id = "id00000005";
  t.dir.write(id + ".txt",
              occurrence_line("page_01.htm", "w", id) +
                  occurrence_line("page_02.htm", "xpage_03.html", id) +
                  occurrence_line("page_02.htm", "w", id) +
                  occurrence_line("page_03.htm", "w", id) +
                  occurrence_line("page_02.htm", "w", id) +  // a second run is not reached
                  occurrence_line("page_04.htm", "xpage_01.html", id));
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
  std::vector<std::string> pages;
  for (const auto& c : cases) {
    EXPECT_EQ(last_occurrence_on_page(*t.fs, id, c.page), c.expected) << c.page;
    pages.push_back(c.page);
  }
  // All the names go into one call, the empty and the unknown one included, and the results are
  // matched to the cases by position.
  const auto all = last_occurrences_on_pages(*t.fs, id, pages);
  for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(all[i], cases[i].expected) << pages[i];
  // A missing file gives 0, while a file that does not name the page gives its number of lines, as
  // the 6 for page_09.htm above.
  EXPECT_EQ(last_occurrence_on_page(*t.fs, "id00000099", "page_01.htm"), 0);
  EXPECT_EQ(last_occurrences_on_pages(*t.fs, "id00000099", {"page_01.htm"}),
            std::vector<std::int64_t>{0});
}

// Occurrence files with the quirks of the real ones: lines of other words
// whose text holds the id, words whose text holds page names, runs of a
// page that come back later.
std::string random_occurrence_file(std::mt19937& random, const std::vector<std::string>& pages,
                                   const std::string& id, int lines) {
  std::string text;
  // pages must not be empty: the upper bound would wrap around to a huge index.
  std::uniform_int_distribution<std::size_t> pick(0, pages.size() - 1);
  std::uniform_int_distribution<int> kind(0, 9);
  std::size_t page = pick(random);
  for (int i = 0; i < lines; ++i) {
    // Keeping the page in about seven of ten lines makes runs of several lines. A redraw may pick
    // the same page, which just lengthens the run.
    if (kind(random) < 3) page = pick(random);
    std::string word = "word";
    // The added "l" gives words like "xpage_02.html", which still contain the page name, so a line
    // can name a page other than its own.
    if (kind(random) == 0) word = "x" + pages[pick(random)] + "l";
    // Two names back to back let one line name up to three pages. This is a draw of its own and
    // may replace the word set just above.
    if (kind(random) == 1) word = pages[pick(random)] + pages[pick(random)];
    text += occurrence_line(pages[page], word, kind(random) == 2 ? "id00000001" : id);
  }
  return text;
}

TEST(LastOccurrenceOnPage, OnePassEqualsTheLiteralRuleOnRandomFiles) {
  TestEnv t;
  std::mt19937 random(7);
  // The names have 10, 11 and 12 characters and several share the beginning "page_1", yet none
  // contains another. A lookup that compared beginnings alone would give wrong values.
  const std::vector<std::string> pages = {"page_01.htm", "page_02.htm", "page_03.htm",
                                          "page_10.htm", "page_1.htm",  "page_100.htm"};
  for (int round = 0; round < 200; ++round) {
    const std::string id = "id" + pad_left(round, 8, '0');
    // The files have 0 to 16 lines, so rounds 0, 17, 34 and so on test a file that exists but is
    // empty.
    t.dir.write(id + ".txt", random_occurrence_file(random, pages, id, round % 17));
    // Besides the real names, one that no line holds and one asked twice: both positions of the
    // repeated name must be filled.
    std::vector<std::string> asked = pages;
    asked.push_back("page_77.htm");
    asked.push_back("page_01.htm");  // asked twice
    const auto values = last_occurrences_on_pages(*t.fs, id, asked);
    for (std::size_t i = 0; i < asked.size(); ++i) {
      ASSERT_EQ(values[i], last_occurrence_on_page(*t.fs, id, asked[i]))
          << "round " << round << " page " << asked[i];
    }
  }
}

// Both texts hold the same records, one sorted by page and line, the other by word id and page. A
// table built from the pair must accept them as matching.
struct GroupFixture {
  std::string records;   // wrd_24_G.txt
  std::string keywords;  // wrd_14_G.txt
};

// A group of pages whose words occur in runs over the pages; occurrence
// numbers are drawn at random (the table must not rely on them matching
// the occurrence files). Writes the occurrence files, some left missing.
GroupFixture random_group(TestEnv& t, std::mt19937& random, const std::vector<std::string>& pages) {
  struct Rec {
    std::string page, line, column, word, id, occurrence;
  };
  std::vector<Rec> recs;
  std::uniform_int_distribution<int> small(0, 9);
  for (int w = 0; w < 12; ++w) {
    // Steps of three give the ids 0, 3, 6 up to 33, so the "id00000001" lines in the occurrence
    // files belong to no word of the group.
    const std::string id = "id" + pad_left(w * 3, 8, '0');
    // Words 4 and 9 get no occurrence file, so their expected value is 0 on every page.
    if (w % 5 != 4) {
      t.dir.write(id + ".txt", random_occurrence_file(random, pages, id, 1 + small(random) * 2));
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
      // About four in ten words are absent from a page; the others occur one to four times.
      const int on_page = small(random) < 4 ? 0 : 1 + small(random) % 4;
      for (int k = 0; k < on_page; ++k) {
        recs.push_back({pages[p], pad_left(1 + small(random), 10), pad_left(k + 1, 6),
                        "w" + std::to_string(w), id, std::to_string(1 + small(random))});
      }
    }
  }
  GroupFixture fixture;
  // The line texts are padded to one width, so "10" sorts after "9" as text. Records of the same
  // page and line keep the word order they were made in.
  std::stable_sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) {
    return std::tie(a.page, a.line) < std::tie(b.page, b.line);
  });
  for (const auto& r : recs) {
    fixture.records +=
        record({r.page, r.line, r.column, r.word, r.id, r.occurrence, ""});
  }
  // Being stable, this sort leaves the records of one word on one page in the line order of the
  // sort above.
  std::stable_sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) {
    return std::tie(a.id, a.page) < std::tie(b.id, b.page);
  });
  for (const auto& r : recs) {
    fixture.keywords += record({r.id, r.page, r.line, r.column, r.word, r.id, r.occurrence});
  }
  return fixture;
}

// Walks the group record file as the annotation does and checks every
// value against the literal rule.
void expect_literal_values(TestEnv& t, std::int64_t group) {
  GroupLastOccurrences table(*t.fs, group);
  TextReader records(*t.fs, "wrd_24_" + std::to_string(group) + ".txt");
  std::string page;
  bool first = true;
  while (!records.at_end()) {
    const auto r = records.read_record(7);
    // Without first, a page with an empty name would equal the initial value and never be opened.
    if (first || r[0] != page) {
      page = r[0];
      table.start_page(page);
      first = false;
    }
    // A failed assertion leaves just this helper; the calling test goes on.
    ASSERT_EQ(table.value(r[4]), last_occurrence_on_page(*t.fs, r[4], page))
        << r[4] << " on " << page;
  }
}

TEST(GroupLastOccurrences, EqualsTheLiteralRuleForEveryRecord) {
  std::mt19937 random(11);
  const std::vector<std::string> pages = {"page_01.htm", "page_02.htm", "page_03.htm",
                                          "page_04.htm"};
  for (int round = 0; round < 30; ++round) {
    TestEnv t;
    const GroupFixture fixture = random_group(t, random, pages);
    t.dir.write("wrd_24_2.txt", fixture.records);
    t.dir.write("wrd_14_2.txt", fixture.keywords);
    // Without this check the test could pass on the fallback alone, since reading the occurrence
    // files gives the same values.
    ASSERT_TRUE(GroupLastOccurrences(*t.fs, 2).table_valid);
    expect_literal_values(t, 2);
  }
}

TEST(GroupLastOccurrences, AKeyWordListThatDoesNotMatchFallsBackToTheFiles) {
  std::mt19937 random(12);
  TestEnv t;
  const GroupFixture fixture =
      random_group(t, random, {"page_01.htm", "page_02.htm", "page_03.htm"});
  t.dir.write("wrd_24_1.txt", fixture.records);
  // One record more than the group record file holds is enough to reject the list; the values must
  // still come out right.
  t.dir.write("wrd_14_1.txt", fixture.keywords + record({"id00000000", "page_01.htm", "", "",
                                                         "w0", "id00000000", "1"}));
  EXPECT_FALSE(GroupLastOccurrences(*t.fs, 1).table_valid);
  expect_literal_values(t, 1);
  t.dir.write("wrd_14_1.txt", "");
  EXPECT_FALSE(GroupLastOccurrences(*t.fs, 1).table_valid);
  expect_literal_values(t, 1);
}

}  // namespace
}  // namespace docbase::reference
