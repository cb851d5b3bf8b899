/*
 * Runs annotate_group and prepare_annotation_stage in a test directory and checks the pages and
 * files they leave there. Each annotation test first writes its pages and group record file, then
 * the sorted page list where navigation blocks are expected and the occurrence files where link
 * groups are expected, since annotate_group finds its input by file name. The expected pages are
 * put together line by line with crlf and join, while element, script and gamma_link_group supply
 * the parts that repeat. Tests that switch find_word off expect no link groups, which leaves the
 * splitting of lines around the words easy to see.
 */
#include <gtest/gtest.h>

#include "reference/pages/annotation_fixture.h"
#include "reference/pages/pages.h"

namespace docbase::reference {
namespace {

using testing::crlf;
using testing::Occurrence;
using testing::TestEnv;
using testing::write_group_files;
using testing::write_occurrence_files;

// Must match the word element of annotate_page character for character, spacing included, because
// the pages are compared as plain text. The page goes in as the group record names it, in front of
// the word id.
std::string element(const std::string& id, const std::string& page, const std::string& word) {
  return "<span id=\"" + id + "\" type = \"text/javascript\"ondblclick = \"window.open('" + page +
         "#" + id + "'); window.event.cancelbubble = true;\">" + word + "</span>";
}

// The argument has to agree with t.ctx.find_word of the test: those that switch it off and expect
// a script pass false.
std::vector<std::string> script(bool find_word = true) {
  return testing::highlight_script_lines(find_word);
}

// Keeps the order of the parts and adds nothing between them, so an empty string inside a part
// stands for an empty line of the page.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Last line of each expected navigation block, after the Before and Next links, whichever variant
// is written.
const std::string kContent = "<a href=\"files_list.htm\"> Content </a><br>";

// Covers the link from one occurrence to the next on the same page. Occurrences 1 and 2 of alpha
// point to _2 and _3; the third is the last on the page, so its link points to itself and has no
// text. The same holds for beta, which occurs once.
TEST(AnnotateGroup, OneWordThreeTimesOnAPage) {
  TestEnv t;
  // Columns count from 1. In "alpha beta alpha" the words start at 1, 7 and 12, and on the next
  // line alpha starts at 5, after the four characters of the line break tag.
  t.dir.write("page_01.htm",
              crlf({"<html>", "<body>", "alpha beta alpha", "<br>alpha", "</body>", "</html>"}));
  // Here page_02.htm exists only as a name in this list. That is enough for the Next link, which
  // is made from the list and not from the page itself.
  t.dir.write("group_page_all_sort.txt", crlf({"page_01.htm", "page_02.htm"}));
  const std::vector<Occurrence> occurrences = {
      {"page_01.htm", 3, 1, "alpha", "id00000000", 1, ""},
      {"page_01.htm", 3, 7, "beta", "id00000003", 1, ""},
      {"page_01.htm", 3, 12, "alpha", "id00000000", 2, ""},
      {"page_01.htm", 4, 5, "alpha", "id00000000", 3, ""},
  };
  write_group_files(t, 1, occurrences);
  // annotate_page asks for the last occurrence of a word on the page, and that comes from the
  // word's occurrence file. Without these files the third alpha could not be told from the first
  // two.
  write_occurrence_files(t, occurrences);

  annotate_group(t.ctx, 1);

  const std::string alpha = element("id00000000", "page_01.htm", "alpha");
  // Each word gives the text before it, its element and its link group, each starting a new line.
  // The empty lines are the text before a word in column 1 and the rest of a line that ends with a
  // word; the single blanks are the text between two words.
  EXPECT_EQ(t.dir.read("page_01.htm"),
            crlf(join({{"<html>"},
                       script(),
                       {"<br>", "<a href=\"page_02.htm\"> Next </a> ", kContent},
                       {"<body>",
                        "",
                        alpha,
                        "<span hidden id=\"id00000000\">",
                        "(1)(<a href=\"#id00000000_2\">&gt;</a>,",
                        "<a href=\"i_1.htm#id00000000\">i</a>,",
                        "<a href=\"s_1.htm#id00000000_1\">s</a>,",
                        "<a href=\"files_list.htm\">c)</a></span>",
                        "<span id=\"id00000000_1\"></span>",
                        " ",
                        element("id00000003", "page_01.htm", "beta"),
                        "<span hidden id=\"id00000003\">",
                        "(1)(<a href=\"#id00000003_1\"></a>",
                        "<a href=\"i_1.htm#id00000003\">i</a>,",
                        "<a href=\"s_1.htm#id00000003_1\">s</a>,",
                        "<a href=\"files_list.htm\">c)</a></span>",
                        "<span id=\"id00000003_1\"></span>",
                        " ",
                        alpha,
                        "<span hidden id=\"id00000000\">",
                        "(2)(<a href=\"#id00000000_3\">&gt;</a>,",
                        "<a href=\"i_1.htm#id00000000\">i</a>,",
                        "<a href=\"s_1.htm#id00000000_2\">s</a>,",
                        "<a href=\"files_list.htm\">c)</a></span>",
                        "<span id=\"id00000000_2\"></span>",
                        "",
                        "<br>",
                        alpha,
                        "<span hidden id=\"id00000000\">",
                        "(3)(<a href=\"#id00000000_3\"></a>",
                        "<a href=\"i_1.htm#id00000000\">i</a>,",
                        "<a href=\"s_1.htm#id00000000_3\">s</a>,",
                        "<a href=\"files_list.htm\">c)</a></span>",
                        "<span id=\"id00000000_3\"></span>",
                        "",
                        "<br>",
                        "<a href=\"page_02.htm\"> Next </a> ",
                        kContent,
                        "</body>",
                        "</html>"}})));
  // The working copy stays until the clean-up.
  EXPECT_EQ(t.dir.read("page_01_02.htm"), t.dir.read("page_01.htm"));
}

// Expected link group of gamma for pages where it occurs once: the occurrence link therefore
// carries the word's own number and no text. The group number goes into the i_ and s_ links, the
// occurrence number into the anchors.
std::vector<std::string> gamma_link_group(int group, int number, const std::string& next) {
  const std::string n = std::to_string(number);
  std::vector<std::string> lines = {
      "<span hidden id=\"id00000001\">",
      "(" + n + ")(<a href=\"#id00000001_" + n + "\"></a>",
      "<a href=\"i_" + std::to_string(group) + ".htm#id00000001\">i</a>,",
      "<a href=\"s_" + std::to_string(group) + ".htm#id00000001_" + n + "\">s</a>,"};
  // The closing bracket belongs to the last link. With no next page it follows the c link;
  // otherwise it moves behind the link to the next page, which leads to the word id there and not
  // to a numbered occurrence.
  if (next.empty()) {
    lines.push_back("<a href=\"files_list.htm\">c)</a></span>");
  } else {
    lines.push_back("<a href=\"files_list.htm\">c</a>,");
    lines.push_back("<a href=\"" + next + "#id00000001\">&gt;&gt;)</a></span>");
  }
  lines.push_back("<span id=\"id00000001_" + n + "\"></span>");
  return lines;
}

// Occurrence numbers run on over the groups, 1 and 2 in group 1 and 3 in group 2, while the i_ and
// s_ links take the number of the group being annotated. The neighbour links come from the one
// sorted page list, so page 3 leads to page 4 across the group border.
TEST(AnnotateGroup, AWordOnPages1And3And4AcrossTwoGroups) {
  TestEnv t;
  for (const char* page : {"page_01.htm", "page_03.htm", "page_04.htm"}) {
    t.dir.write(page, crlf({"<body>", "gamma", "</body>"}));
  }
  t.dir.write("page_02.htm", crlf({"<body>", "delta", "</body>"}));
  t.dir.write("group_page_all_sort.txt",
              crlf({"page_01.htm", "page_02.htm", "page_03.htm", "page_04.htm"}));
  const std::vector<Occurrence> group1 = {
      {"page_01.htm", 2, 1, "gamma", "id00000001", 1, "page_03.htm"},
      {"page_02.htm", 2, 1, "delta", "id00000000", 1, ""},
      {"page_03.htm", 2, 1, "gamma", "id00000001", 2, "page_04.htm"},
  };
  const std::vector<Occurrence> group2 = {
      {"page_04.htm", 2, 1, "gamma", "id00000001", 3, ""},
  };
  write_group_files(t, 1, group1);
  write_group_files(t, 2, group2);
  // Both groups go into one call because the helper makes one file per word id from the list it is
  // given, and gamma has occurrences in both.
  std::vector<Occurrence> all = group1;
  all.insert(all.end(), group2.begin(), group2.end());
  write_occurrence_files(t, all);

  annotate_group(t.ctx, 1);
  annotate_group(t.ctx, 2);

  // Page 1 is followed by another page of its group: closing variant.
  EXPECT_EQ(t.dir.read("page_01.htm"),
            crlf(join({script(),
                       {"<br>", "<a href=\"page_02.htm\"> Next </a> ", kContent, "<body>", "",
                        element("id00000001", "page_01.htm", "gamma")},
                       gamma_link_group(1, 1, "page_03.htm"),
                       {"", "<br>", "<a href=\"page_02.htm\"> Next </a>", kContent,
                        "</body>"}})));
  // Page 3 ends group 1: group-end variant, with the blank after Next.
  EXPECT_EQ(t.dir.read("page_03.htm"),
            crlf(join({script(),
                       {"<br>", "<a href=\"page_02.htm\"> Before </a> ",
                        "<a href=\"page_04.htm\"> Next </a> ", kContent, "<body>", "",
                        element("id00000001", "page_03.htm", "gamma")},
                       gamma_link_group(1, 2, "page_04.htm"),
                       {"", "<br>", "<a href=\"page_02.htm\"> Before </a> ",
                        "<a href=\"page_04.htm\"> Next </a> ", kContent, "</body>"}})));
  // Page 4, alone in group 2: the word's last page.
  EXPECT_EQ(t.dir.read("page_04.htm"),
            crlf(join({script(),
                       {"<br>", "<a href=\"page_03.htm\"> Before </a> ", kContent, "<body>", "",
                        element("id00000001", "page_04.htm", "gamma")},
                       gamma_link_group(2, 3, ""),
                       {"", "<br>", "<a href=\"page_03.htm\"> Before </a> ", kContent,
                        "</body>"}})));
  // Only the closing block is compared here. Page 2 lies inside its group, so Before is followed
  // by a blank and Next is not, unlike at the end of a group.
  EXPECT_NE(t.dir.read("page_02.htm").find("<a href=\"page_01.htm\"> Before </a> \r\n"
                                           "<a href=\"page_03.htm\"> Next </a>\r\n" +
                                           kContent + "\r\n</body>"),
            std::string::npos);
}

TEST(AnnotateGroup, TextBetweenWordsRestOfLinesAndTheBodyLines) {
  TestEnv t;
  t.ctx.find_word = false;  // word elements only
  t.dir.write("page_05.htm", crlf({"<head>", "<body>one<b>two</b>", "</body>three"}));
  t.dir.write("page_06.htm", crlf({"x", "y", "four five", "</BODY>", "end"}));
  t.dir.write("group_page_all_sort.txt", crlf({"page_05.htm", "page_06.htm"}));
  const std::vector<Occurrence> occurrences = {
      {"page_05.htm", 2, 7, "one", "id00000010", 1, ""},
      {"page_05.htm", 2, 13, "two", "id00000020", 1, ""},
      {"page_05.htm", 3, 8, "three", "id00000030", 1, ""},
      {"page_06.htm", 3, 1, "four", "id00000040", 1, ""},
      {"page_06.htm", 3, 6, "five", "id00000050", 1, ""},
  };
  write_group_files(t, 1, occurrences);

  annotate_group(t.ctx, 1);

  // The script and top block stand right before the body line's own text;
  // "</body>" on the line of a word gets no block.
  EXPECT_EQ(t.dir.read("page_05.htm"),
            crlf(join({{"<head>"},
                       script(false),
                       {"<br>", "<a href=\"page_06.htm\"> Next </a> ", kContent, "<body>",
                        element("id00000010", "page_05.htm", "one"), "<b>",
                        element("id00000020", "page_05.htm", "two"), "</b>", "</body>",
                        element("id00000030", "page_05.htm", "three"), ""}})));
  // Same line number as the previous page's last record: that page's rest
  // was written before it was finished. No body line: no script, no top
  // block; "</BODY>" gets the group-end block.
  EXPECT_EQ(t.dir.read("page_06.htm"),
            crlf({"x", "y", "", element("id00000040", "page_06.htm", "four"), " ",
                  element("id00000050", "page_06.htm", "five"), "", "<br>",
                  "<a href=\"page_05.htm\"> Before </a> ", kContent, "</BODY>", "end"}));
}

// A body line gets the script and the top block only while annotate_page reads up to the line of a
// record. Lines after the last record are copied by a second loop, which looks for the closing
// body line alone.
TEST(AnnotateGroup, ScriptOnlyBeforeTheFirstBodyLineAndNeverAfterTheLastRecord) {
  TestEnv t;
  t.ctx.find_word = false;
  // Page 1: its only record lies before its body lines, so finishing the
  // page writes no script, only the closing block before "</body>".
  t.dir.write("page_01.htm", crlf({"<html>", "a \"alpha\" b", "<body>", "</body>"}));
  // Page 2: two body lines; the lines between two records' lines follow
  // the rest of the first one.
  t.dir.write("page_02.htm",
              crlf({"<head>", "<body>", "beta", "< BODY again>", "plain", "omega", "</body>"}));
  t.dir.write("group_page_all_sort.txt", crlf({"page_01.htm", "page_02.htm"}));
  write_group_files(t, 1,
                    {{"page_01.htm", 2, 4, "alpha", "id00000001", 1, ""},
                     {"page_02.htm", 3, 1, "beta", "id00000002", 1, ""},
                     {"page_02.htm", 6, 1, "omega", "id00000003", 1, ""}});
  annotate_group(t.ctx, 1);
  // The recorded word leaves out the quotes around it: the closing quote
  // starts the rest of the line.
  EXPECT_EQ(t.dir.read("page_01.htm"),
            crlf({"<html>", "a \"", element("id00000001", "page_01.htm", "alpha"), "\" b",
                  "<body>", "<br>", "<a href=\"page_02.htm\"> Next </a>", kContent, "</body>"}));
  EXPECT_EQ(t.dir.read("page_02.htm"),
            crlf(join({{"<head>"},
                       script(false),
                       {"<br>", "<a href=\"page_01.htm\"> Before </a> ", kContent, "<body>", "",
                        element("id00000002", "page_02.htm", "beta"), "", "< BODY again>",
                        "plain", "", element("id00000003", "page_02.htm", "omega"), "", "<br>",
                        "<a href=\"page_01.htm\"> Before </a> ", kContent, "</body>"}})));
}

// Without the script a page is only its lines with the words in place: a
// word that ends its line, words that touch, a last line without its line
// end, records past the page's end written after its lines.
TEST(AnnotateGroup, WordsInPlaceWhereverTheyStand) {
  // Each case is one page with its records and the whole page expected. None of the pages has a
  // body line, opening or closing, so no navigation block is written and no sorted page list is
  // needed.
  struct Case {
    const char* name;
    std::string page;
    std::vector<Occurrence> records;
    std::string annotated;
  };
  const Case cases[] = {
      {"a word ending its line and words that touch",
       "ab cdefgh\r\nlast",
       {{"page_01.htm", 1, 4, "cde", "id00000001", 1, ""},
        {"page_01.htm", 1, 7, "fgh", "id00000002", 1, ""}},
       crlf({"ab ", element("id00000001", "page_01.htm", "cde"), "",
             element("id00000002", "page_01.htm", "fgh"), "", "last"})},
      {"a page shorter than its records is written as far as it goes",
       crlf({"one"}),
       {{"page_01.htm", 1, 1, "one", "id00000001", 1, ""},
        {"page_01.htm", 900000000, 1, "ghost", "id00000002", 1, ""}},
       crlf({"", element("id00000001", "page_01.htm", "one"), "", "",
             element("id00000002", "page_01.htm", "ghost"), ""})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEnv t;
    t.ctx.find_word = false;
    t.dir.write("page_01.htm", c.page);
    write_group_files(t, 1, c.records);
    annotate_group(t.ctx, 1);
    EXPECT_EQ(t.dir.read("page_01.htm"), c.annotated);
  }
}

TEST(AnnotateGroup, WordsPastColumn999999AreWrappedInColumnOrder) {
  TestEnv t;
  t.ctx.find_word = false;
  // Column 1000001 has seven digits and sorts before column 999990 in the
  // group record file; the line must still come out once, words in place.
  const std::string before(999989, 'x');
  // "foo" takes columns 999990 to 999992 and the eight blanks run to 1000000, which puts "bar" at
  // column 1000001.
  const std::string line = before + "foo" + std::string(8, ' ') + "bar tail";
  t.dir.write("page_01.htm", line + "\r\n");
  write_group_files(t, 1,
                    {{"page_01.htm", 1, 999990, "foo", "id00000001", 1, ""},
                     {"page_01.htm", 1, 1000001, "bar", "id00000002", 1, ""}});
  // Puts the records in the order of a text sort, where "1000001" comes before "999990". If
  // annotate_group kept that order, the text up to "bar" would be written first, with "foo" still
  // unwrapped in it, and the part of the line after "foo" would then come out a second time.
  t.dir.write("wrd_24_1.txt",
              testing::record({"page_01.htm", "         1", "1000001", "bar", "id00000002", "1", ""}) +
                  testing::record({"page_01.htm", "         1", "999990", "foo", "id00000001", "1", ""}));
  annotate_group(t.ctx, 1);
  EXPECT_EQ(t.dir.read("page_01.htm"),
            crlf({before, element("id00000001", "page_01.htm", "foo"), std::string(8, ' '),
                  element("id00000002", "page_01.htm", "bar"), " tail"}));
}

// Pages are reached only through records, so without any the page is not rewritten. The list of
// names also shows that no working copy is left behind; a missing record file counts as an empty
// one.
TEST(AnnotateGroup, AnEmptyGroupRecordFileTouchesNothing) {
  TestEnv t;
  t.dir.write("page_01.htm", crlf({"<body>", "text"}));
  t.dir.write("wrd_24_1.txt", "");
  annotate_group(t.ctx, 1);
  annotate_group(t.ctx, 2);  // no file at all
  EXPECT_EQ(t.dir.names(), (std::vector<std::string>{"page_01.htm", "wrd_24_1.txt"}));
  EXPECT_EQ(t.dir.read("page_01.htm"), crlf({"<body>", "text"}));
}

// wrd_24 is made, or emptied of its text files, and receives a copy of
// every group record file.
TEST(PrepareAnnotationStage, CopiesTheGroupRecordFilesIntoAnEmptiedFolder) {
  struct Case {
    std::vector<std::string> already;  // in wrd_24 before
    std::vector<std::string> groups;   // wrd_24_G.txt files
    std::vector<std::string> after;    // in wrd_24 after
  };
  // The first case starts without the folder, so it has to be made. In the second it exists:
  // old.txt is deleted, but keep.htm stays because only text files are removed.
  const Case cases[] = {
      {{}, {"1", "2"}, {"wrd_24_1.txt", "wrd_24_2.txt"}},
      {{"old.txt", "keep.htm"}, {"1"}, {"keep.htm", "wrd_24_1.txt"}},
  };
  for (const auto& c : cases) {
    TestEnv t;
    for (const auto& name : c.already) t.dir.write("wrd_24/" + name, "left there");
    for (const auto& g : c.groups) t.dir.write("wrd_24_" + g + ".txt", g + "\r\n");
    prepare_annotation_stage(t.ctx);
    // The progress line must be all that reaches the console, as the shell commands send their
    // output to files.
    EXPECT_EQ(t.console.out, "processed 50%\n");
    EXPECT_EQ(t.dir.names("wrd_24"), c.after);
    // The contents differ from group to group, so a mix-up of files would show. The files outside
    // the folder are checked too, since the stage also copies the text files back out of it.
    for (const auto& g : c.groups) {
      EXPECT_EQ(t.dir.read("wrd_24/wrd_24_" + g + ".txt"), g + "\r\n");
      EXPECT_EQ(t.dir.read("wrd_24_" + g + ".txt"), g + "\r\n");
    }
  }
}

}  // namespace
}  // namespace docbase::reference
