/*
 * Checks the page list stage at three levels: single lines through word_source_line, number widths
 * through page_number_width, and the whole stage through prepare_page_list, each run in its own
 * TestEnv. The stage tests get their pages in one of two ways: list_the_pages_of_txt_in runs the
 * workspace stages from txt_in onwards, while fill_htm_in puts ready pages straight into htm_in.
 * The results are then read back as files: dir_01.txt gives the order of the pages, and the page_
 * files give their numbers and rewritten text. The expected advertising page is worked out from
 * its fixture by advertising_word_source.
 */
#include "workspace/page_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_env.h"
#include "workspace/workspace.h"
#include "workspace/workspace_test_support.h"

namespace docbase {
namespace {

using testing::crlf;
using testing::fixture;
using testing::TestEnv;

struct LineCase {
  // As a C string the line ends at its first zero byte, so the removal of byte 0 itself cannot be
  // put in this table.
  const char* line;
  const char* written;  // nullptr: dropped
};

// Each case starts outside a table and must end there, so the cases do not depend on their order.
// For "  two" the two leading blanks stay and two "&nbsp;" go before them, with "<br>" in front of
// it all. In " <br>indented" the blank comes first, so the line does not count as having its
// "<br>" and gets another.
TEST(WordSourceLineTest, OutsideTablesEveryLineGetsABreak) {
  const LineCase cases[] = {
      {"", "<br>"},
      {"   ", "<br>"},  // blanks only are trailing blanks
      {"text", "<br>text"},
      {"trailing   ", "<br>trailing"},
      {"  two", "<br>&nbsp;&nbsp;  two"},
      {"   three x", "<br>&nbsp;&nbsp;&nbsp;   three x"},
      {"<br>already", "<br>already"},
      {"<br>", "<br>"},
      {"<BR>upper", "<br><BR>upper"},
      {" <br>indented", "<br>&nbsp; <br>indented"},
      {"a\tb", "<br>ab"},
      {"\tlead", "<br>lead"},
      {"x\x01\x0f\x10y", "<br>x\x10y"},  // 16 and above stay
      {"Gr\xC3\xBC\xC3\x9F" "e", "<br>Gr\xC3\xBC\xC3\x9F" "e"},
      {"<table>", "<br><table>"},                     // no blank after "table"
      {"<table x></table>", "<br><table x></table>"},  // opened and closed at once
      {"</table>", "<br></table>"},
      {"<pre>", nullptr},
      {"  <pre>  ", nullptr},
      {"x <pre> y", nullptr},
      {"</pre>", nullptr},
      {"   </pre>", nullptr},
      {"</pre> tail", "<br></pre> tail"},
      {"<PRE>", "<br><PRE>"},
  };
  for (const auto& c : cases) {
    bool table_mode = false;
    // No case expects "unset", so a kept line for which nothing was written fails the comparison
    // below.
    std::string out = "unset";
    const bool kept = word_source_line(c.line, table_mode, &out);
    if (c.written == nullptr) {
      EXPECT_FALSE(kept) << '"' << c.line << '"';
    } else {
      EXPECT_TRUE(kept) << '"' << c.line << '"';
      EXPECT_EQ(out, c.written) << '"' << c.line << '"';
    }
    // Checked for dropped lines too: a "<pre>" line must not switch the mode.
    EXPECT_FALSE(table_mode) << c.line;
  }
}

// The opening tag is found whatever its case and is itself passed without "<br>", while the
// "</table>" line already counts as outside and gets one. Inside, the tab in "row\tx  " and the
// leading blanks of "  <tr>" stay, but trailing blanks are still cut.
TEST(WordSourceLineTest, LinesInsideATablePassUnchanged) {
  const std::vector<std::string> lines = {"before", "<TABLE border=1>", "  <tr>", "row\tx  ",
                                          "</table>", "after"};
  const std::vector<std::string> expected = {"<br>before", "<TABLE border=1>", "  <tr>",
                                             "row\tx", "<br></table>", "<br>after"};
  // One flag serves the whole loop, since each line's treatment depends on the lines before it.
  bool table_mode = false;
  std::vector<std::string> written;
  for (const auto& line : lines) {
    std::string out;
    ASSERT_TRUE(word_source_line(line, table_mode, &out));
    written.push_back(out);
  }
  EXPECT_EQ(written, expected);
}

// In these cases the width is one more than the digits of the count less one: 10 gives 9, one
// digit, so 2; 11 gives 10, two digits, so 3. A file count of 1 gives 0, which means no padding.
// The width stops at 8, as the cases of 1000001 and 2000000000 show.
TEST(PageNumberTest, WidthGrowsWithEachPowerOfTen) {
  struct Case {
    std::int64_t page_count;
    std::int64_t file_count;
    std::size_t width;
  };
  const Case cases[] = {
      {2, 0, 2},          {10, 0, 2},          {11, 0, 3},
      {100, 0, 3},        {101, 0, 4},         {1000001, 0, 8},
      {2000000000, 0, 8},
      // A lone advertising page: the file count chooses.
      {1, 1, 0},          {1, 0, 0},           {1, 2, 2},
      {1, 10, 2},         {1, 11, 3},          {0, 5, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_number_width(c.page_count, c.file_count), c.width)
        << c.page_count << " pages, " << c.file_count << " files";
  }
}

// The word-source page of f_promote.htm, as every page list starts with it.
std::string advertising_word_source() {
  // This applies just the "<br>" rule, so it matches the stage as long as the fixture has no
  // tables, "<pre>" lines, control bytes or blanks at either end of a line.
  std::string text;
  const std::string page = fixture("f_promote.htm");
  std::size_t start = 0;
  while (start < page.size()) {
    // The fixture must end its last line with "\r\n" too, because the next start is taken as end +
    // 2 without a test for a failed search.
    std::size_t end = page.find("\r\n", start);
    std::string line = page.substr(start, end - start);
    text += (line.rfind("<br>", 0) == 0 ? "" : "<br>") + line + "\r\n";
    start = end + 2;
  }
  return text;
}

std::vector<std::string> numbered_pages_in(TestEnv& t) {
  std::vector<std::string> pages;
  for (const auto& name : t.dir.names()) {
    // Only names that begin with "page_" count, so file_page_1.htm is passed over, while a stray
    // word-source page named page_01.htm would show up.
    if (name.rfind("page_", 0) == 0) pages.push_back(name);
  }
  return pages;
}

// The workspace stages from the texts of txt_in to the page list.
void list_the_pages_of_txt_in(TestEnv& t) {
  // The count is needed twice: convert_source_pages stops after that many copies, and
  // prepare_page_list takes it for the number width.
  const std::int64_t file_count = count_input_files(t.ctx);
  prepare_work_folders(t.ctx);
  convert_source_pages(t.ctx, file_count);
  hand_over_source_pages(t.ctx);
  // This must follow the hand-over, which empties htm_in before copying and would delete an
  // advertising page written earlier.
  write_advertising_page(t.ctx);
  prepare_page_list(t.ctx, file_count);
}

// Follows one document through all the stages. Its name is made safe on the way, and with the
// advertising page there are two pages, so numbers have two digits. The rewritten text must be
// found under both the page's own name with _01 and its numbered name.
TEST(PageListTest, SourcePageBecomesNumberedWordSourcePage) {
  TestEnv t;
  t.dir.write("txt_in/my notes-1.txt",
              "Title line\r\n  indented two\r\ntrailing blanks   \r\n\r\n<b>bold</b> & more\r\n"
              "tab\there\r\n   \r\nGr\xC3\xBC\xC3\x9F" "e\r\n<pre>inside</pre>\r\n"
              "<table border=1>\r\n  <tr><td>cell</td></tr>\r\n</table>\r\nend\r\n");
  list_the_pages_of_txt_in(t);

  EXPECT_EQ(t.dir.read("dir_01.txt"), crlf({"f_promote.htm", "my_notes_1.htm"}));
  EXPECT_EQ(numbered_pages_in(t), (std::vector<std::string>{"page_01.htm", "page_02.htm"}));
  EXPECT_EQ(t.dir.read("my_notes_1_01.htm"), fixture("word_source_page.htm"));
  EXPECT_EQ(t.dir.read("page_02.htm"), fixture("word_source_page.htm"));
  EXPECT_EQ(t.dir.read("f_promote_01.htm"), advertising_word_source());
  EXPECT_EQ(t.dir.read("page_01.htm"), advertising_word_source());
}

// Sets up htm_in with the advertising page and the given source pages.
void fill_htm_in(TestEnv& t, const std::vector<std::pair<std::string, std::string>>& pages) {
  // The names given here do not pass through safe_name, so a test can place pages such as page.htm
  // that the txt_in route would normally rename.
  t.dir.make_dir("htm_in");
  write_advertising_page(t.ctx);
  for (const auto& [name, text] : pages) t.dir.write("htm_in/" + name, text);
}

TEST(PageListTest, AdvertisingPageComesFirstThenTheSortedPagesLowerCased) {
  TestEnv t;
  fill_htm_in(t, {{"b.htm", "b\r\n"}, {"A.htm", "a\r\n"}, {"my_f_promote.htm", "mine\r\n"},
                  {"c.html", "c\r\n"}, {"f_promote.html", "html\r\n"}});
  // The file count of 5 has no effect on the width here, as there are six pages.
  prepare_page_list(t.ctx, 5);
  // Only the advertising page's own line leaves the sorted listing; names
  // that hold its name are pages like any other.
  EXPECT_EQ(t.dir.read("dir_01.txt"), crlf({"f_promote.htm", "a.htm", "b.htm", "c.html",
                                            "f_promote.html", "my_f_promote.htm"}));
  EXPECT_EQ(numbered_pages_in(t),
            (std::vector<std::string>{"page_01.htm", "page_02.htm", "page_03.htm", "page_04.htm",
                                      "page_05.htm", "page_06.htm"}));
  EXPECT_EQ(t.dir.read("page_01.htm"), advertising_word_source());
  EXPECT_EQ(t.dir.read("page_02.htm"), "<br>a\r\n");
  EXPECT_EQ(t.dir.read("page_03.htm"), "<br>b\r\n");
  EXPECT_EQ(t.dir.read("page_04.htm"), "<br>c\r\n");
  // The page of c.html has the ending .htm under its own name as well.
  EXPECT_EQ(t.dir.read("c_01.htm"), "<br>c\r\n");
  EXPECT_EQ(t.dir.read("page_06.htm"), "<br>mine\r\n");
}

TEST(PageListTest, TableLeftOpenRunsOnIntoTheNextPage) {
  TestEnv t;
  fill_htm_in(t, {{"a.htm", "one\r\n<table border=1>\r\n  <tr>\r\n"},
                  {"b.htm", "  two\r\nthree\r\n</table>\r\nfour\r\n"}});
  prepare_page_list(t.ctx, 2);
  EXPECT_EQ(t.dir.read("page_02.htm"), crlf({"<br>one", "<table border=1>", "  <tr>"}));
  // "  two" keeps its blanks and gets neither "&nbsp;" nor "<br>", because the table opened in
  // a.htm is still open. The breaks return with the "</table>" line.
  EXPECT_EQ(t.dir.read("page_03.htm"), crlf({"  two", "three", "<br></table>", "<br>four"}));
}

// The files the stage leaves in the program's directory, by name.
std::vector<std::pair<std::string, std::string>> files_in(TestEnv& t) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& name : t.dir.names()) {
    // A name without a dot, such as the folder htm_in, is not read as a file.
    if (name.find('.') != std::string::npos) files.push_back({name, t.dir.read(name)});
  }
  return files;
}

// Pages are rewritten several at once; what they become does not depend on
// how many: tables left open across pages and across the waves of pages
// taken at once, and pages whose names differ in letter case only, which
// share one word-source page.
TEST(PageListTest, PagesRewrittenAtOnceComeOutAsOneAfterTheOther) {
  std::vector<std::pair<std::string, std::string>> pages;
  for (int i = 1; i <= 14; ++i) {
    std::string text = "line " + std::to_string(i) + "\r\n  indented\r\n";
    // Tables run from page 3 to 6 and from 8 to 12, so pages 4, 5 and 9 to 11 lie wholly inside
    // one and depend on a page before them. The one opened in page 14 stays open for the twins,
    // which sort after it.
    if (i == 3 || i == 8 || i == 14) text += "<table border=1>\r\n  <tr>\r\n";
    if (i == 6 || i == 12) text += "</table>\r\nafter\r\n";
    // The zero in front makes the sorted order the numeric one: p02 before p10.
    pages.push_back({"p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".htm", text});
  }
  for (const bool case_twins : {false, true}) {
    SCOPED_TRACE(case_twins ? "with names that differ in case" : "plain names");
    std::vector<std::vector<std::pair<std::string, std::string>>> results;
    for (const std::size_t jobs : {1, 2, 3}) {
      TestEnv t;
      t.ctx.jobs = jobs;
      // A fresh copy for each run, so that the twins are added once and do not pile up in pages.
      auto inputs = pages;
      if (case_twins) {
        inputs.push_back({"Twin.htm", "upper\r\n"});
        inputs.push_back({"twin.htm", "lower\r\n"});
      }
      fill_htm_in(t, inputs);
      prepare_page_list(t.ctx, static_cast<std::int64_t>(inputs.size()));
      results.push_back(files_in(t));
    }
    // Three empty results would be equal and prove nothing.
    ASSERT_FALSE(results[0].empty());
    // The run with one job is the measure for the other two, in file names as well as contents.
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
  }
}

// The advertising page counts as a page: 9 sources make 10 pages, ending at page_10.htm, and 10
// sources make 11, ending at page_011.htm.
TEST(PageListTest, NumberWidthFollowsThePageCount) {
  for (int sources : {9, 10}) {
    TestEnv t;
    std::vector<std::pair<std::string, std::string>> pages;
    for (int i = 1; i <= sources; ++i) {
      pages.push_back({"doc" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".htm",
                       "text " + std::to_string(i) + "\r\n"});
    }
    fill_htm_in(t, pages);
    prepare_page_list(t.ctx, sources);

    std::vector<std::string> expected;
    for (int k = 1; k <= sources + 1; ++k) {
      std::string number = std::to_string(k);
      const std::size_t width = sources + 1 <= 10 ? 2 : 3;
      expected.push_back("page_" + std::string(width - number.size(), '0') + number + ".htm");
    }
    EXPECT_EQ(numbered_pages_in(t), expected);
    EXPECT_EQ(t.dir.read(expected.front()), advertising_word_source());
    EXPECT_EQ(t.dir.read(expected.back()), "<br>text " + std::to_string(sources) + "\r\n");
  }
}

// With one page the file count sets the width: 1 gives no padding, 3 gives two digits and 11 gives
// three.
TEST(PageListTest, LoneAdvertisingPageIsNumberedByTheFileCount) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {1, "page_1.htm"}, {3, "page_01.htm"}, {11, "page_001.htm"}};
  for (const auto& [file_count, page] : cases) {
    TestEnv t;
    fill_htm_in(t, {});
    prepare_page_list(t.ctx, file_count);
    EXPECT_EQ(numbered_pages_in(t), std::vector<std::string>{page}) << file_count;
  }
}

// Inputs named after a numbered page or the advertising page, exactly or
// in part, each keep their own page beside the advertising page, which
// stays number one.
TEST(PageListTest, InputsNamedAfterThePagesKeepTheirOwn) {
  struct Case {
    const char* inputs[2];
    const char* texts[2];  // the first line of each, pages 2 and 3
    std::vector<std::string> listed;  // dir_01.txt
  };
  // The listed names show the "file_" prefix given by safe_name: Page_1.txt becomes
  // file_Page_1.txt, then file_page_1.htm in the lower-cased list. my_f_promote.txt only ends in
  // the reserved name and stays as it is.
  const Case cases[] = {
      {{"page.txt", "Page_1.txt"},
       {"plain page", "page one"},
       {"f_promote.htm", "file_page.htm", "file_page_1.htm"}},  // lower-cased
      {{"F_Promote.txt", "my_f_promote.txt"},
       {"capital promote", "my promote"},
       {"f_promote.htm", "file_f_promote.htm", "my_f_promote.htm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inputs[0]);
    TestEnv t;
    for (int i = 0; i < 2; ++i) {
      t.dir.write("txt_in/" + std::string(c.inputs[i]), std::string(c.texts[i]) + "\r\n");
    }
    list_the_pages_of_txt_in(t);

    std::string listing;
    for (const auto& name : c.listed) listing += name + "\r\n";
    EXPECT_EQ(t.dir.read("dir_01.txt"), listing);
    EXPECT_EQ(numbered_pages_in(t),
              (std::vector<std::string>{"page_01.htm", "page_02.htm", "page_03.htm"}));
    EXPECT_EQ(t.dir.read("page_01.htm"), advertising_word_source());
    // The source page puts its HTML head before the text, so the line is searched for. The line
    // ends on both sides make sure that it is a whole line.
    EXPECT_NE(t.dir.read("page_02.htm").find("\r\n<br>" + std::string(c.texts[0]) + "\r\n"),
              std::string::npos);
    EXPECT_NE(t.dir.read("page_03.htm").find("\r\n<br>" + std::string(c.texts[1]) + "\r\n"),
              std::string::npos);
  }
}

// page.txt keeps its name when file_page.txt is taken, so a source page
// page.htm reaches htm_in; its word-source page must not land on a numbered
// page, whatever the width of the page numbers.
TEST(PageListTest, SourcePageNamedPageTakesNoNumberedName) {
  // No fillers give 3 pages and two-digit numbers, where page_01.htm would fall on the advertising
  // page's number. Nine give 12 pages and three digits, where page_01.htm would be an extra name
  // beside page_001.htm.
  for (int fillers : {0, 9}) {
    TestEnv t;
    std::vector<std::pair<std::string, std::string>> pages = {
        {"file_page.htm", "file page\r\n"}, {"page.htm", "plain page\r\n"}};
    for (int i = 1; i <= fillers; ++i) {
      // These names sort after page.htm, so the two pages under test stay numbers 2 and 3.
      pages.push_back({"x" + std::to_string(i) + ".htm", "filler\r\n"});
    }
    fill_htm_in(t, pages);
    prepare_page_list(t.ctx, static_cast<std::int64_t>(pages.size()));

    const std::size_t count = pages.size() + 1;
    const std::size_t width = count <= 10 ? 2 : 3;
    std::vector<std::string> expected;
    for (std::size_t k = 1; k <= count; ++k) {
      const std::string number = std::to_string(k);
      expected.push_back("page_" + std::string(width - number.size(), '0') + number + ".htm");
    }
    EXPECT_EQ(numbered_pages_in(t), expected) << fillers;
    EXPECT_EQ(t.dir.read(expected[0]), advertising_word_source()) << fillers;
    EXPECT_EQ(t.dir.read(expected[1]), "<br>file page\r\n") << fillers;
    EXPECT_EQ(t.dir.read(expected[2]), "<br>plain page\r\n") << fillers;
  }
}

}  // namespace
}  // namespace docbase
