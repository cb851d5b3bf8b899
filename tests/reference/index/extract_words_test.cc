/*
 * Checks word extraction through its files: the tests put pages into a fresh TestEnv directory,
 * run extract_words once and compare wrd_01.txt byte for byte, some of them also the page log, the
 * listing or the screen text. Two tests pin down which part of the scan state lives on from page
 * to page and which starts anew.
 */
#include <gtest/gtest.h>

#include <string>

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

const std::string kRule(49, '=');

TEST(ExtractWordsTest, RecordsAndLogOfOnePage) {
  TestEnv env;
  env.dir.write("page_01.htm",
                crlf({"<br>Hello world", "<script>", "var abc", "</script>", "<br>after"}));
  extract_words(env.ctx);

  // The 5 for "after" shows that rejected script lines are still counted. The position in the log
  // is where a word ended: 10 is the blank after Hello, 15 the last byte of the line for world.
  EXPECT_EQ(env.dir.read("wrd_01.txt"),
            record({"Hello", "page_01.htm", line_text(1), column_text(5), "Hello"}) +
                record({"world", "page_01.htm", line_text(1), column_text(11), "world"}) +
                record({"after", "page_01.htm", line_text(5), column_text(5), "after"}));
  // Rejected lines leave nothing in the log; the position item is padded
  // to 14 bytes.
  EXPECT_EQ(env.dir.read("page_01.txt"),
            crlf({kRule, "<br>Hello world", " 10           Hello", " 15           world", kRule,
                  "<br>after", " 9            after"}));
  EXPECT_EQ(env.console.out, "\nprocessed 1%\n");
  EXPECT_EQ(env.dir.read("dir_02.txt"), crlf({"page_01.htm"}));
}

TEST(ExtractWordsTest, OpenTagRunsOnIntoTheNextPage) {
  TestEnv env;
  env.dir.write("page_01.htm", crlf({"<br>one two <a"}));
  // The tag opened on page 1 is still open here, so the seven bytes up to the > are tag text and
  // "three" starts at column 8.
  env.dir.write("page_02.htm", crlf({"href=x>three four"}));
  extract_words(env.ctx);
  EXPECT_EQ(env.dir.read("wrd_01.txt"),
            record({"one", "page_01.htm", line_text(1), column_text(5), "one"}) +
                record({"two", "page_01.htm", line_text(1), column_text(9), "two"}) +
                record({"three", "page_02.htm", line_text(1), column_text(8), "three"}) +
                record({"four", "page_02.htm", line_text(1), column_text(14), "four"}));
}

TEST(ExtractWordsTest, BlockFlagsStartAfreshOnEachPage) {
  TestEnv env;
  // A script block left open at a page's end does not swallow the next page.
  env.dir.write("page_01.htm", crlf({"<script>", "var abc"}));
  env.dir.write("page_02.htm", crlf({"<br>visible"}));
  extract_words(env.ctx);
  EXPECT_EQ(env.dir.read("wrd_01.txt"),
            record({"visible", "page_02.htm", line_text(1), column_text(5), "visible"}));
  EXPECT_EQ(env.dir.read("page_01.txt"), "");
}

TEST(ExtractWordsTest, OnlyNumberedPagesAreRead) {
  TestEnv env;
  env.dir.write("page_01.htm", crlf({"<br>first"}));
  env.dir.write("Page_02.HTM", crlf({"<br>second"}));
  env.dir.write("page_x.htm", crlf({"<br>stray"}));
  env.dir.write("page_01_01.htm", crlf({"<br>stray"}));
  extract_words(env.ctx);
  EXPECT_EQ(env.dir.read("wrd_01.txt"),
            record({"first", "page_01.htm", line_text(1), column_text(5), "first"}) +
                record({"second", "page_02.htm", line_text(1), column_text(5), "second"}));
  // The name check comes before a page's log is opened, so a skipped page leaves no log file at
  // all.
  EXPECT_FALSE(env.dir.exists("page_x.txt"));
  EXPECT_FALSE(env.dir.exists("page_01_01.txt"));
}

TEST(ExtractWordsTest, LineNumbersCountEveryLineAndWideColumnsKeepTheirDigits) {
  TestEnv env;
  // The word starts at column 1000001, seven digits against a padded width of 6; padding must not
  // cut it.
  const std::string wide = std::string(1000000, ' ') + "word";
  env.dir.write("page_01.htm", "<script>\r\n</script>\r\n\r\n" + wide + "\n");
  extract_words(env.ctx);
  EXPECT_EQ(env.dir.read("wrd_01.txt"),
            record({"word", "page_01.htm", line_text(4), "1000001", "word"}));
}

TEST(ExtractWordsTest, NoPagesGiveAnEmptyWordList) {
  TestEnv env;
  extract_words(env.ctx);
  // The word list is opened before the listing is read, so later stages find a file even without
  // pages.
  EXPECT_TRUE(env.dir.exists("wrd_01.txt"));
  EXPECT_EQ(env.dir.read("wrd_01.txt"), "");
}

}  // namespace
}  // namespace docbase::reference
