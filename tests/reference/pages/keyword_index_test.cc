/*
 * Checks the entries of the key-word index page, the spacing of its promotion blocks, and one
 * whole page of index_group. The entry tests write a key-word list, run write_keyword_entries
 * through the entries helper and look at the text of entries.htm. The promotion count is held by
 * the test and handed to call after call, which is how it is followed from one group to the next.
 * Expected promotion lines come from the program's own writer, so their place is checked, not
 * their wording.
 */
#include "reference/pages/keyword_index.h"

#include <gtest/gtest.h>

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

std::string keyword_record(const std::string& id, const std::string& page, int line,
                           const std::string& word, int number) {
  return record({id, page, testing::line_text(line), testing::column_text(1), word, id,
                 std::to_string(number)});
}

// Leaves entries.htm behind, rewritten by each call; some tests read it again as lines after
// calling this.
std::string entries(TestEnv& t, int group, const RunIdentity& identity,
                    PromotionCount& promotion) {
  {
    TextWriter page(*t.fs, "entries.htm");
    write_keyword_entries(t.ctx, identity, page, group, promotion);
    page.close();
  }
  return t.dir.read("entries.htm");
}

TEST(KeywordEntries, OneRecordIsOneShortEntry) {
  TestEnv t;
  RunIdentity identity;
  identity.target_site = "www.example.com";
  PromotionCount promotion;
  t.dir.write("wrd_14_1.txt", keyword_record("id00000004", "page_02.htm", 3, "Word", 7));
  EXPECT_EQ(entries(t, 1, identity, promotion),
            crlf({"<a href=\"page_02.htm#id00000004\" id=\"id00000004\">Word</a>&nbsp;&nbsp;"
                  "&nbsp; (page_02.htm, 1)<br>"}));
  EXPECT_EQ(promotion.entries, 0);
}

TEST(KeywordEntries, FullEntriesCountTheirRecordsAndTheLastIsShort) {
  TestEnv t;
  RunIdentity identity;
  identity.target_site = "www.example.com";
  PromotionCount promotion;
  // The first three records share id and page and so become one entry with count 3, although their
  // spelling differs; it takes the word and occurrence 5 from the first. The fourth has the same
  // id on another page and starts a new entry.
  t.dir.write("wrd_14_2.txt",
              keyword_record("id00000004", "page_02.htm", 3, "Tom&Jerry's", 5) +
                  keyword_record("id00000004", "page_02.htm", 4, "tom&jerry's", 6) +
                  keyword_record("id00000004", "page_02.htm", 9, "TOM&JERRY'S", 7) +
                  keyword_record("id00000004", "page_03.htm", 1, "tom&jerry's", 8) +
                  keyword_record("id00000009", "page_03.htm", 2, "zeta", 1));
  EXPECT_EQ(
      entries(t, 2, identity, promotion),
      crlf({"<br>",
            "<a href=\"page_02.htm#id00000004\" id=\"id00000004\">Tom&Jerry's</a>"
            "&nbsp;&nbsp;&nbsp; (page_02.htm, 3)",
            "&nbsp;&nbsp;<a href=\"s_2.htm#id00000004_5\">s_2</a>",
            "&nbsp;&nbsp;<a href=\"index.htm#id00000004\"> index</a>",
            "&nbsp;&nbsp; <a href=\"http://www.google.com/search?q=Tom&Jerry's "
            "site:www.example.com\"> www.example.com</a>",
            "<br>",
            "<a href=\"page_03.htm#id00000004\" id=\"id00000004\">tom&jerry's</a>"
            "&nbsp;&nbsp;&nbsp; (page_03.htm, 1)",
            "&nbsp;&nbsp;<a href=\"s_2.htm#id00000004_8\">s_2</a>",
            "&nbsp;&nbsp;<a href=\"index.htm#id00000004\"> index</a>",
            "&nbsp;&nbsp; <a href=\"http://www.google.com/search?q=tom&jerry's "
            "site:www.example.com\"> www.example.com</a>",
            "<a href=\"page_03.htm#id00000009\" id=\"id00000009\">zeta</a>"
            "&nbsp;&nbsp;&nbsp; (page_03.htm, 1)<br>"}));
  EXPECT_EQ(promotion.entries, 2);
}

TEST(KeywordEntries, NoWebSearchLineWithoutATargetSiteAndNothingWithoutRecords) {
  TestEnv t;
  RunIdentity identity;
  PromotionCount promotion;
  t.dir.write("wrd_14_1.txt", keyword_record("id00000001", "page_01.htm", 1, "one", 1) +
                                  keyword_record("id00000002", "page_01.htm", 1, "two", 1));
  const std::string text = entries(t, 1, identity, promotion);
  EXPECT_EQ(text.find("site:"), std::string::npos);
  // A full entry without a site is four lines, and the short one adds the fifth.
  EXPECT_EQ(read_lines(*t.fs, "entries.htm").size(), 5u);
  t.dir.write("wrd_14_1.txt", "");
  EXPECT_EQ(entries(t, 1, identity, promotion), "");
  EXPECT_EQ(entries(t, 3, identity, promotion), "");  // no list at all
}

// The program's promotion lines, which the key-word index pages take in.
std::vector<std::string> promotion_lines(TestEnv& t) {
  {
    TextWriter page(*t.fs, "promotion.htm");
    write_promotion_lines(t.ctx, page);
    page.close();
  }
  return read_lines(*t.fs, "promotion.htm");
}

// n entries of distinct words on one page, the last one short.
std::string keyword_list(int entries) {
  std::string text;
  for (int i = 0; i < entries; ++i) {
    // The ids are padded with zeros to eight digits, so i = 40 gives id00000040 with the word w40.
    // Each record has its own id, so n records make n - 1 full entries and one short.
    text += keyword_record("id" + pad_left(i, 8, '0'), "page_01.htm", 1, "w" + std::to_string(i), 1);
  }
  return text;
}

TEST(KeywordEntries, PromotionBlockAfterThe101stFullEntryOfTheRun) {
  TestEnv t;
  RunIdentity identity;
  identity.target_site = "www.example.com";
  PromotionCount promotion;
  // 60 full entries here and 41 in the next list make 101, so the block falls due right at the
  // last full entry of the second list.
  t.dir.write("wrd_14_1.txt", keyword_list(61));  // 60 full entries
  t.dir.write("wrd_14_2.txt", keyword_list(42));  // 41 full entries
  const std::string first = entries(t, 1, identity, promotion);
  EXPECT_EQ(first.find("PROMOTE"), std::string::npos);
  EXPECT_EQ(promotion.entries, 60);

  entries(t, 2, identity, promotion);
  const auto lines = read_lines(*t.fs, "entries.htm");
  const auto expected = promotion_lines(t);
  // Each full entry is five lines; the 41st ends at line 205.
  ASSERT_EQ(lines.size(), 41u * 5 + 16 + 1 + 1);
  EXPECT_EQ(lines[204], "&nbsp;&nbsp; <a href=\"http://www.google.com/search?q=w40 "
                        "site:www.example.com\"> www.example.com</a>");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 205, lines.begin() + 221), expected);
  EXPECT_EQ(lines[221], "<br>");
  EXPECT_EQ(lines[222], "<a href=\"page_01.htm#id00000041\" id=\"id00000041\">w41</a>"
                        "&nbsp;&nbsp;&nbsp; (page_01.htm, 1)<br>");
  EXPECT_EQ(promotion.entries, 0);
}

TEST(KeywordEntries, TheCounterRunsOnAndShortEntriesDoNotCount) {
  TestEnv t;
  RunIdentity identity;
  PromotionCount promotion;
  // 99 and one full entry make 100, which is not yet over the limit; the next full entry would
  // bring the block.
  promotion.entries = 99;
  t.dir.write("wrd_14_1.txt", keyword_list(2));  // one full entry, one short
  EXPECT_EQ(entries(t, 1, identity, promotion).find("PROMOTE"), std::string::npos);
  EXPECT_EQ(promotion.entries, 100);
  t.dir.write("wrd_14_1.txt", keyword_list(1));
  EXPECT_EQ(entries(t, 1, identity, promotion).find("PROMOTE"), std::string::npos);
  EXPECT_EQ(promotion.entries, 100);
  // Two full entries follow, the first bringing the count to 101. With no target site in this
  // test, counting does not depend on the web-search line.
  t.dir.write("wrd_14_1.txt", keyword_list(3));
  EXPECT_NE(entries(t, 1, identity, promotion).find("PROMOTE"), std::string::npos);
  EXPECT_EQ(promotion.entries, 1);  // reset after the first, then one more
}

TEST(IndexGroup, WholeKeywordIndexPage) {
  TestEnv t;
  RunIdentity identity;
  identity.target_site = "www.example.com";
  PromotionCount promotion_count;
  RandomGenerator random;
  t.dir.write("group_page_all_sort.txt", crlf({"page_01.htm"}));
  // alpha has two records on one page, so it becomes a full entry with count 2 and first
  // occurrence 1; beta, the last, is short.
  t.dir.write("wrd_14_1.txt", keyword_record("id00000000", "page_01.htm", 2, "alpha", 1) +
                                  keyword_record("id00000000", "page_01.htm", 5, "alpha", 2) +
                                  keyword_record("id00000002", "page_01.htm", 2, "beta", 1));
  index_group(t.ctx, identity, 1, promotion_count, random);
  std::vector<std::string> expected = {
      "<html>", "<br>", "<head>", "<br>",
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", "<br>",
      "<title>index of key words</title>", "<br>", "</head>", "<br>", "<body>"};
  const auto promotion = promotion_lines(t);
  expected.insert(expected.end(), promotion.begin(), promotion.end());
  // The date and time are fixed text, so this holds only while the test environment supplies that
  // same moment. The two breaks after the content link come from index_group and from the start of
  // alpha's full entry.
  for (const char* line :
       {"<br>", "QUICK AND EASY INFORMATION SEARCH", "<br>",
        "We offer users a fast and efficient way to search for information in input files, and "
        "they can also continue their search with the help of program-defined Google search "
        "phrases.",
        "<br>", "Just double-clicking on any word is enough to access the index of all words.",
        "<br>", "<br>", "Date (mm-dd-yy) = 12-16-2026<br>", "Time (h:m:s)    = 09:05:07<br>",
        "<br><br>", "<a href=\"files_list.htm\"> Content </a><br>", "<br>", "<br>",
        "<a href=\"page_01.htm#id00000000\" id=\"id00000000\">alpha</a>&nbsp;&nbsp;&nbsp; "
        "(page_01.htm, 2)",
        "&nbsp;&nbsp;<a href=\"s_1.htm#id00000000_1\">s_1</a>",
        "&nbsp;&nbsp;<a href=\"index.htm#id00000000\"> index</a>",
        "&nbsp;&nbsp; <a href=\"http://www.google.com/search?q=alpha site:www.example.com\"> "
        "www.example.com</a>",
        "<a href=\"page_01.htm#id00000002\" id=\"id00000002\">beta</a>&nbsp;&nbsp;&nbsp; "
        "(page_01.htm, 1)<br>",
        "</body>", "</html>"}) {
    expected.push_back(line);
  }
  EXPECT_EQ(t.dir.read("i_1.htm"), crlf(expected));
  // index_group also writes the content list and the group's search page; only their presence is
  // checked here.
  EXPECT_TRUE(t.dir.exists("files_list.htm"));
  EXPECT_TRUE(t.dir.exists("s_1.htm"));
}

}  // namespace
}  // namespace docbase::reference
