/*
 * Writes an occurrence list into a fresh test directory, runs write_search_page on it and compares
 * the resulting page with literal text. The list and the page both carry the group number in their
 * names, so wrd_12_3.txt must lead to s_3.htm. Small pages are compared whole or by their last
 * lines. Long lines are looked up by their search query alone, because that is the part drawn from
 * the generator. Each test makes its own environment and generator, since earlier draws would
 * change later ones.
 */
#include "reference/pages/search_page.h"

#include <gtest/gtest.h>

#include "reference/index/index_test_support.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::crlf;
using testing::read_lines;
using testing::record;
using testing::TestEnv;

// The number becomes the suffix of the span's id on the page, while the links use the bare id:
// id00000000 with number 2 is expected as span id00000000_2 but link #id00000000.
std::string occurrence(const std::string& page, int line, int column, const std::string& word,
                       const std::string& id, int number) {
  return record({page, testing::line_text(line), testing::column_text(column), word, id,
                 std::to_string(number)});
}

// The opening that stands before the first search line. It is kept in one place because pages are
// compared line by line from the very first one.
std::vector<std::string> head_and_script() {
  std::vector<std::string> lines = {
      "<html>", "<br>", "<head>", "<br>",
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", "<br>",
      "<title>search.htm, content (only words) from input *.htm files</title>", "<br>",
      "</head>", "<br>", "<body>"};
  const auto script = testing::highlight_script_lines();
  lines.insert(lines.end(), script.begin(), script.end());
  return lines;
}

// Takes the lines by value, so a temporary such as head_and_script() can be extended and handed
// on.
std::vector<std::string> with(std::vector<std::string> lines,
                              std::initializer_list<std::string> more) {
  lines.insert(lines.end(), more);
  return lines;
}

TEST(SearchPage, LinesFormsLinksAndMergingAcrossPages) {
  TestEnv t;
  RunIdentity identity;
  identity.target_site = "www.example.com";
  RandomGenerator random;
  // Alpha and alpha share one id and differ in their number, so their links agree while their span
  // ids do not.
  t.dir.write("wrd_12_1.txt", occurrence("page_01.htm", 2, 1, "Alpha", "id00000000", 1) +
                                  occurrence("page_01.htm", 2, 7, "beta", "id00000002", 1) +
                                  occurrence("page_01.htm", 5, 1, "gamma", "id00000003", 1) +
                                  occurrence("page_02.htm", 5, 3, "delta", "id00000001", 1) +
                                  occurrence("page_02.htm", 7, 1, "alpha", "id00000000", 2));
  write_search_page(t.ctx, identity, 1, random);
  const std::string search = "&nbsp <a href=\"http://www.google.com/search?q=";
  EXPECT_EQ(
      t.dir.read("s_1.htm"),
      crlf(with(
          head_and_script(),
          {" <span id=\"id00000000_1\"><a href=\"i_1.htm#id00000000\">Alpha</a></span>"
           " <span id=\"id00000002_1\"><a href=\"i_1.htm#id00000002\">beta</a></span><br>",
           // The first line takes the anchor of the second line's first record.
           "<a href=\"i_1.htm#id00000003\">i_1</a>",
           "&nbsp <a href=\"index.htm#id00000003\">index</a>",
           "&nbsp <a href=\"files_list.htm#page_01.htm\"> Content (page_01.htm)</a>",
           search + "Alpha beta  site:www.example.com\"> www.example.com</a>",
           search + "Alpha beta \"> web_search </a>",
           "<br><br>",
           // Line 5 of page 1 and line 5 of page 2 form one search line.
           "<span id=\"id00000003_1\">gamma &nbsp </span>&nbsp <a href=\"i_1.htm#id00000003\">"
           "gamma</a></span>"
           " <span id=\"id00000001_1\"><a href=\"i_1.htm#id00000001\">delta</a></span><br>",
           "<a href=\"i_1.htm#id00000003\">i_1</a>",
           "&nbsp <a href=\"index.htm#id00000003\">index</a>",
           "&nbsp <a href=\"files_list.htm#page_02.htm\"> Content (page_02.htm)</a>",
           search + "gamma delta  site:www.example.com\"> www.example.com</a>",
           search + "gamma delta \"> web_search </a>",
           "<br><br>",
           "<span id=\"id00000000_2\">alpha &nbsp </span>&nbsp <a href=\"i_1.htm#id00000000\">"
           "alpha</a></span><br>",
           "<a href=\"i_1.htm#id00000000\">i_1</a>",
           "&nbsp <a href=\"index.htm#id00000000\">index</a>",
           "&nbsp <a href=\"files_list.htm#page_02.htm\"> Content (page_02.htm)</a>",
           search + "alpha  site:www.example.com\"> www.example.com</a>",
           search + "alpha \"> web_search </a>",
           "<br><br>",
           "</body> <br>",
           "</html> <br>"})));
}

// Both records have line number 1, so they merge into the only search line. With no second line to
// lend its anchor, the last record supplies both id00000009 and page_05.htm. The search at the
// destination address comes before the one at the target site.
TEST(SearchPage, OneLineTakesTheLastRecordsAnchorAndPageAndADestinationLink) {
  TestEnv t;
  RunIdentity identity;
  identity.target_site = "www.example.com";
  identity.destination_address = "www.dest.org";
  RandomGenerator random;
  t.dir.write("wrd_12_3.txt", occurrence("page_04.htm", 1, 1, "one", "id00000005", 1) +
                                  occurrence("page_05.htm", 1, 1, "two", "id00000009", 1));
  write_search_page(t.ctx, identity, 3, random);
  const auto lines = read_lines(*t.fs, "s_3.htm");
  // Ten lines cover the end of the page: eight for the one search line, from its words to the
  // double break, and two closing tags.
  const std::vector<std::string> tail(lines.end() - 10, lines.end());
  const std::string search = "&nbsp <a href=\"http://www.google.com/search?q=";
  EXPECT_EQ(tail,
            (std::vector<std::string>{
                " <span id=\"id00000005_1\"><a href=\"i_3.htm#id00000005\">one</a></span>"
                " <span id=\"id00000009_1\"><a href=\"i_3.htm#id00000009\">two</a></span><br>",
                "<a href=\"i_3.htm#id00000009\">i_3</a>",
                "&nbsp <a href=\"index.htm#id00000009\">index</a>",
                "&nbsp <a href=\"files_list.htm#page_05.htm\"> Content (page_05.htm)</a>",
                search + "one two  site:www.dest.org\"> www.dest.org</a>",
                search + "one two  site:www.example.com\"> www.example.com</a>",
                search + "one two \"> web_search </a>", "<br><br>", "</body> <br>",
                "</html> <br>"}));
}

// A missing list must still give a complete page, not a failure.
TEST(SearchPage, WithoutRecordsOnlyTheHeadScriptAndClosingLines) {
  TestEnv t;
  RunIdentity identity;
  RandomGenerator random;
  write_search_page(t.ctx, identity, 2, random);  // no list at all
  EXPECT_EQ(t.dir.read("s_2.htm"), crlf(with(head_and_script(), {"</body> <br>", "</html> <br>"})));
}

std::string word_line(const std::string& page, int line, int words, const std::string& prefix) {
  std::string text;
  for (int i = 1; i <= words; ++i) {
    text += occurrence(page, line, i * 4, prefix + pad_left(i, 2, '0'), "id" + pad_left(i, 8, '0'), line);
  }
  return text;
}

// The two lines lie on either side of the limit. The second line's query must match the
// generator's first selection, so the 28-word line before it may not use up draws. Of the 28
// draws, 19 distinct words remain and 9 repeats are dropped.
TEST(SearchPage, TwentyEightWordsAreSearchedWholeAndTwentyNineBySelection) {
  TestEnv t;
  RunIdentity identity;
  RandomGenerator random;
  t.dir.write("wrd_12_1.txt", word_line("page_01.htm", 1, 28, "v") + word_line("page_01.htm", 2, 29, "w"));
  write_search_page(t.ctx, identity, 1, random);
  const std::string page = t.dir.read("s_1.htm");
  std::string all28;
  // A space follows each word, the last one too, so the query ends with a space before the closing
  // quote.
  for (int i = 1; i <= 28; ++i) all28 += "v" + pad_left(i, 2, '0') + " ";
  EXPECT_NE(page.find("search?q=" + all28 + "\"> web_search </a>\r\n"), std::string::npos);
  // The 28 draws of the run's first selection, duplicates dropped; the
  // line's first word can never be drawn.
  EXPECT_NE(page.find("search?q= w02 w17 w07 w24 w18 w15 w11 w26 w22 w06 w25 w21 w16 w10 w04 "
                      "w05 w29 w14 w12\"> web_search </a>\r\n"),
            std::string::npos);
  // In the links and spans w01 directly follows a tag, so a space before it could only come from a
  // query.
  EXPECT_EQ(page.find(" w01"), std::string::npos);
}

// Forty words are well over the limit, so the page depends on the draws; a generator that started
// differently each time would show here.
TEST(SearchPage, TheSameInputGivesTheSamePageInEveryRun) {
  std::string pages[2];
  // Environment and generator are made anew in each pass, so nothing carries over from the first
  // page to the second.
  for (auto& page : pages) {
    TestEnv t;
    RunIdentity identity;
    RandomGenerator random;
    t.dir.write("wrd_12_1.txt", word_line("page_01.htm", 3, 40, "z"));
    write_search_page(t.ctx, identity, 1, random);
    page = t.dir.read("s_1.htm");
  }
  EXPECT_EQ(pages[0], pages[1]);
}

}  // namespace
}  // namespace docbase::reference
