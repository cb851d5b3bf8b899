/*
 * Drives the stages that turn the texts of txt_in into source pages, over small folders built for
 * each test, and compares the folders, the console text and standard error with what is expected.
 * The convert helper runs four stages in the order they depend on, while discover_input, which
 * comes before them in a run, has tests of its own. Prompts are answered from a scripted list of
 * keys, and a stage that ends the run is called through exit_status_of so that the test can look
 * at the status and at what was left behind. Tests that depend on the order of page writing are
 * repeated with one job and with three.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "workspace/workspace.h"
#include "workspace/workspace_test_support.h"

namespace docbase {
namespace {

using testing::crlf;
using testing::exit_status_of;
using testing::fixture;
using testing::TestEnv;

// From the count of the texts to the hand-over of the source pages; gives
// the count.
std::int64_t convert(TestEnv& t) {
  // The count has to come first, because convert_source_pages takes it as the limit of its page
  // pass and shows it to the user. The hand-over comes last, since it fills htm_in from the pages
  // written before it.
  const std::int64_t file_count = count_input_files(t.ctx);
  prepare_work_folders(t.ctx);
  convert_source_pages(t.ctx, file_count);
  hand_over_source_pages(t.ctx);
  return file_count;
}

// Every line rule of the source page: mixed line ends, trailing blanks,
// blank-only lines, markup, tabs and UTF-8, and a last line without end.
const std::string kNotes =
    "Title line\r\n"
    "  indented two\n"
    "trailing blanks   \r\n"
    "\r"
    "<b>bold</b> & more\r\n"
    "tab\there\r\n"
    "   \r\n"
    "Gr\xC3\xBC\xC3\x9F" "e\r\n"
    "<pre>inside</pre>\n"
    "<table border=1>\r\n"
    "  <tr><td>cell</td></tr>\r\n"
    "</table>\r\n"
    "end";

// The blank and the hyphen of "my notes-1.txt" both become underscores in the working copy, and
// the page takes over that safe name. The page must be equal in htm_wrk and htm_in, so the
// hand-over may not change a byte.
TEST(SourcePagesTest, SourcePageIsTheFixedFrameAroundTheText) {
  TestEnv t;
  t.dir.write("txt_in/my notes-1.txt", kNotes);
  const std::int64_t file_count = convert(t);

  EXPECT_EQ(file_count, 1);
  EXPECT_EQ(t.dir.names("txt_wrk"), std::vector<std::string>{"my_notes_1.txt"});
  // A fixture that cannot be opened comes back as a text with its path, so this comparison then
  // fails and shows which file was looked for.
  EXPECT_EQ(t.dir.read("htm_wrk/my_notes_1.htm"), fixture("source_page.htm"));
  EXPECT_EQ(t.dir.read("htm_in/my_notes_1.htm"), fixture("source_page.htm"));
  // The input stays as it was.
  EXPECT_EQ(t.dir.names("txt_in"), std::vector<std::string>{"my notes-1.txt"});
  EXPECT_EQ(t.dir.read("txt_in/my notes-1.txt"), kNotes);
}

TEST(SourcePagesTest, EmptyInputGivesTheFixedLinesOnly) {
  TestEnv t;
  t.dir.write("txt_in/empty.txt", "");
  convert(t);
  // With no text the closing pre tag follows the opening one directly, without an empty line
  // between. The title names htm_wrk although the page is read from htm_in, because it is set when
  // the page is written and the hand-over leaves it alone.
  EXPECT_EQ(t.dir.read("htm_in/empty.htm"),
            crlf({"<HTML>", "<head>",
                  "<meta http-equiv=\"content-type\"  content=\"text/HTML; charset=utf-8\">",
                  "<title>", "htm_wrk\\empty.htm", "</title>", "</head>", "<body>", "<pre>",
                  "</pre>", "</body>", "</html>"}));
}

// Each page must carry its own document's text, whatever its name did,
// however many pages are written at once.
class SourcePagesJobsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SourcePagesJobsTest, EveryInputNameBecomesItsOwnPage) {
  TestEnv t;
  t.ctx.jobs = GetParam();
  // The texts all differ, so a page that received another document's text cannot pass unnoticed.
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"a b.txt", "ab blank"},   // its safe name is taken by a_b.txt
      {"a_b.txt", "ab underscore"},
      {" lead.txt", "leading blank"},
      {"page.txt", "plain page"},
      {"page_7.txt", "page seven"},
      {"report.TXT", "upper extension"},
      {"x.y.z.txt", "several dots"},
      {"Gr\xC3\xBC\xC3\x9F" "e.txt", "utf8"},
  };
  for (const auto& [name, text] : inputs) t.dir.write("txt_in/" + name, text + "\r\n");
  const std::int64_t file_count = convert(t);

  EXPECT_EQ(file_count, 8);
  // "a b.txt" keeps its blank because a_b.txt exists already. The names page.txt and page_7.txt
  // gain a "file_" prefix, inner dots become underscores, and a leading blank is dropped.
  // Replacement goes byte by byte: the two UTF-8 letters in the last name take two bytes each,
  // which gives four underscores.
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"a b.htm", "ab blank"},         {"a_b.htm", "ab underscore"},
      {"lead.htm", "leading blank"},   {"file_page.htm", "plain page"},
      {"file_page_7.htm", "page seven"}, {"report.htm", "upper extension"},
      {"x_y_z.htm", "several dots"},   {"Gr____e.htm", "utf8"},
  };
  std::vector<std::string> expected_names;
  for (const auto& [page, text] : pages) {
    expected_names.push_back(page);
    const std::string content = t.dir.read("htm_in/" + page);
    // The pre tags on both sides belong to the searched string, so the page must hold this text
    // and nothing else between them.
    EXPECT_NE(content.find("\r\n<pre>\r\n" + text + "\r\n</pre>\r\n"), std::string::npos)
        << page << ":\n" << content;
    EXPECT_NE(content.find("\r\nhtm_wrk\\" + page + "\r\n"), std::string::npos) << page;
  }
  // The folder names are compared as ordered vectors, so the expected names are sorted by byte
  // value first; capitals therefore come before small letters.
  std::sort(expected_names.begin(), expected_names.end());
  EXPECT_EQ(t.dir.names("htm_wrk"), expected_names);
  EXPECT_EQ(t.dir.names("htm_in"), expected_names);

  std::vector<std::string> input_names;
  for (const auto& [name, text] : inputs) input_names.push_back(name);
  std::sort(input_names.begin(), input_names.end());
  EXPECT_EQ(t.dir.names("txt_in"), input_names);
}

TEST(SourcePagesTest, ShowsThePagesAndTheFileCount) {
  TestEnv t;
  t.dir.write("txt_in/b.txt", "b\r\n");
  t.dir.write("txt_in/A.TXT", "a\r\n");
  const std::int64_t file_count = convert(t);
  EXPECT_EQ(file_count, 2);
  const std::string& out = t.console.out;
  // A.TXT counts as a text and is listed before b.txt, although it was written second. The
  // listing, the rule of 23 hyphens, the count and the prompt are searched as one string, so
  // nothing may be printed between them.
  EXPECT_NE(out.find("----- dir htm_wrk -----\nA.htm\nb.htm\n\n" + std::string(23, '-') +
                     "\nnumber of files = 2\n\n<1> continue\n<2> end\n"),
            std::string::npos)
      << out;
}

TEST(SourcePagesTest, AnswerTwoAtTheFileCountEndsTheRun) {
  TestEnv t(/*with_marker=*/false);
  // The x is neither of the two offered answers, so the prompt has to read on until it meets the
  // 2.
  t.console.keys = {"x", "2"};
  t.dir.write("txt_in/a.txt", "a\r\n");
  const std::int64_t file_count = count_input_files(t.ctx);
  prepare_work_folders(t.ctx);
  EXPECT_EQ(exit_status_of([&] { convert_source_pages(t.ctx, file_count); }), 0);
  EXPECT_TRUE(t.dir.exists("htm_wrk/a.htm"));  // the pages stay for the next run
}

TEST(SourcePagesTest, PagePassStopsAtTheFileCount) {
  TestEnv t;
  t.dir.write("txt_in/a.txt", "a\r\n");
  t.dir.write("txt_in/b.txt", "b\r\n");
  count_input_files(t.ctx);
  prepare_work_folders(t.ctx);
  // Two texts are there but the count handed over is 1, so the pass ends after a.txt, the first in
  // the listing, and b.txt gets no page. The argument sets the limit, not the content of the
  // folder.
  convert_source_pages(t.ctx, 1);
  EXPECT_EQ(t.dir.names("htm_wrk"), std::vector<std::string>{"a.htm"});
}

TEST(SourcePagesTest, RerunReplacesThePagesOfAnEarlierRun) {
  TestEnv t;
  t.dir.write("txt_in/a.txt", "first\r\n");
  t.dir.write("txt_in/b.txt", "b\r\n");
  convert(t);
  t.dir.write("txt_in/a.txt", "second\r\n");
  std::filesystem::remove(t.dir.path() + "/txt_in/b.txt");
  // This file has no input behind it. If prepare_work_folders left it in txt_wrk, it would be
  // taken for a working copy and get a page of its own.
  t.dir.write("txt_wrk/stale.txt", "stale\r\n");
  convert(t);

  EXPECT_EQ(t.dir.names("txt_wrk"), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(t.dir.names("htm_wrk"), std::vector<std::string>{"a.htm"});
  EXPECT_EQ(t.dir.names("htm_in"), std::vector<std::string>{"a.htm"});
  EXPECT_NE(t.dir.read("htm_in/a.htm").find("\r\nsecond\r\n"), std::string::npos);
}

TEST(InputDiscoveryTest, EmptiesHtmOutAndGoesOnWhenATxtIsListed) {
  TestEnv t;
  t.dir.write("txt_in/a.txt", "a\r\n");
  t.dir.write("htm_out/old.htm", "old");
  discover_input(t.ctx);
  EXPECT_EQ(t.dir.names("htm_out"), std::vector<std::string>{});
  EXPECT_EQ(t.dir.read("txt_file.txt"), "a.txt\r\n");
}

// The stop test is narrower than the count: a folder with only REPORT.TXT stops the run here,
// whereas count_input_files does count a text with a capital extension.
TEST(InputDiscoveryTest, StopsWhenNoSmallLetterTxtIsListed) {
  const std::vector<std::string> txt_in_cases[] = {
      {},                        // no txt_in at all
      {"txt_in/keep.dat"},       // no text file
      {"txt_in/REPORT.TXT"},     // only capitals: the test compares small letters
  };
  for (const auto& files : txt_in_cases) {
    TestEnv t;
    for (const auto& file : files) t.dir.write(file, "x\r\n");
    t.console.keys = {"x", "1"};
    EXPECT_EQ(exit_status_of([&] { discover_input(t.ctx); }), 1);
    EXPECT_NE(t.console.out.find("\n" + std::string(28, '-') +
                                 "\nSubfolder txt_in is empty\n\n<1> = continue and end\n"),
              std::string::npos)
        << t.console.out;
    EXPECT_TRUE(t.console.keys.empty()) << "only 1 ends the stop prompt";
  }
}

// The lines of standard error that hold a marker (the others are the
// interpreter's messages, such as those about a missing htm_out).
std::string lines_with(const std::string& err, const std::string& marker) {
  std::string out;
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = err.find('\n', start);
    // The added 1 takes the line feed along with its line: in "ab\ncd\n" the first line is
    // substr(0, 3), and the next search starts at 3. The kept lines thus join into a text that can
    // be compared as a whole.
    const std::string line = err.substr(start, end - start + 1);
    if (line.find(marker) != std::string::npos) out += line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Every text the listings leave out is named once, in listing order, with
// its reason; the others go on to their pages.
TEST(InputDiscoveryTest, NamesEveryTextTheListingsLeaveOut) {
  TestEnv t;
  // The limit is 240 bytes with the extension included: 237 + 4 = 241 is one too many, while 236 +
  // 4 = 240 below still passes.
  const std::string too_long = std::string(237, 'n') + ".txt";
  const std::string longest = std::string(236, 'm') + ".txt";
  // Only names ending in .txt, in either letter case, are reported, so "pipe|.TXT" is named and
  // "notes?.dat" is not, although both hold a forbidden character.
  for (const std::string name :
       {"a.txt", "CaseName.txt", "casename.txt", "q\"uote.txt", "back\\slash.txt",
        "star*.txt", "what?.txt", "ctl\x01\x1b.txt", "pipe|.TXT", "notes?.dat"}) {
    t.dir.write("txt_in/" + name, name + "\r\n");
  }
  t.dir.write("txt_in/" + too_long, "long\r\n");
  t.dir.write("txt_in/" + longest, "longest\r\n");
  // This folder fails on two grounds, its kind and the question mark in its name. The expected
  // message gives the kind, so that check has to come before the one on the name.
  t.dir.make_dir("txt_in/folder?.txt");
  t.dir.make_dir("txt_in/y.txt");
  t.dir.make_dir("txt_in/sub");
  ASSERT_EQ(::mkfifo((t.dir.path() + "/txt_in/fifo.txt").c_str(), 0644), 0);
  discover_input(t.ctx);

  const std::string windows = " is left out: its name holds a byte below 32 or one of "
                              "< > : \" / \\ | ? *\n";
  // The order ignores letter case. Of two names that differ only in case the first listed stays,
  // here CaseName.txt, and control bytes are shown as \x01 and \x1B rather than sent raw to the
  // terminal.
  EXPECT_EQ(lines_with(t.console.err, " is left out: "),
            "txt_in\\back\\slash.txt" + windows +
                "txt_in\\casename.txt is left out: its name differs from CaseName.txt only in "
                "letter case\n"
                "txt_in\\ctl\\x01\\x1B.txt" + windows +
                "txt_in\\fifo.txt is left out: it is not a regular file\n"
                "txt_in\\folder?.txt is left out: it is not a regular file\n"
                "txt_in\\" + too_long + " is left out: its name is longer than 240 bytes\n" +
                "txt_in\\pipe|.TXT" + windows + "txt_in\\q\"uote.txt" + windows +
                "txt_in\\star*.txt" + windows + "txt_in\\what?.txt" + windows +
                "txt_in\\y.txt is left out: it is not a regular file\n");
  EXPECT_EQ(t.dir.read("txt_file.txt"), crlf({"a.txt", "CaseName.txt", longest}));
  EXPECT_EQ(t.console.out, "");

  // The same names reach no later listing, and the run goes on to their
  // pages without another word about them.
  t.console.err.clear();
  const std::int64_t file_count = convert(t);
  EXPECT_EQ(file_count, 3);
  EXPECT_EQ(t.dir.names("htm_in"),
            (std::vector<std::string>{"CaseName.htm", "a.htm", std::string(236, 'm') + ".htm"}));
  // Each file holds its own name as text, which proves that the page came from CaseName.txt and
  // not from the casename.txt that was left out.
  EXPECT_NE(t.dir.read("htm_in/CaseName.htm").find("\r\nCaseName.txt\r\n"), std::string::npos);
  EXPECT_EQ(lines_with(t.console.err, " is left out: "), "");
}

// Copies that still share a page name after the renaming: the one whose
// page is written over is named, and the page holds the later copy's text.
TEST_P(SourcePagesJobsTest, CopyThatLosesItsPageIsNamed) {
  TestEnv t;
  t.ctx.jobs = GetParam();
  t.dir.write("txt_in/a.txt", "first\r\n");
  t.dir.write("txt_in/a.txt b.txt", "second\r\n");
  // The name file_f_promote.txt is already in use by the next text, so this one keeps its own name
  // and then meets the page name reserved for the advertising page.
  t.dir.write("txt_in/f_promote.txt", "promoted\r\n");
  t.dir.write("txt_in/file_f_promote.txt", "taken\r\n");
  t.dir.write("txt_in/b.txt", "alone\r\n");
  convert(t);
  EXPECT_EQ(lines_with(t.console.err, " gets no page: "),
            "txt_wrk\\a.txt gets no page: a.txt b.txt takes its page name a.htm\n"
            "txt_wrk\\f_promote.txt gets no page: the advertising page takes its page name "
            "f_promote.htm\n");
  EXPECT_EQ(t.dir.names("htm_wrk"),
            (std::vector<std::string>{"a.htm", "b.htm", "f_promote.htm", "file_f_promote.htm"}));
  // The later copy in listing order must win with three jobs as well as with one, so the result
  // may not depend on which job finishes first.
  EXPECT_NE(t.dir.read("htm_wrk/a.htm").find("\r\nsecond\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Jobs, SourcePagesJobsTest, ::testing::Values(1, 3));

// The stop ends the run inside discover_input, so the line about the left-out text can only appear
// if it was written before the prompt. Without it the user would read that the folder is empty
// while a file lies in it.
TEST(InputDiscoveryTest, TextsLeftOutAreNamedBeforeTheEmptinessStop) {
  TestEnv t;
  t.dir.write("txt_in/a:b.txt", "x\r\n");
  t.console.keys = {"1"};
  EXPECT_EQ(exit_status_of([&] { discover_input(t.ctx); }), 1);
  EXPECT_EQ(lines_with(t.console.err, " is left out: "),
            "txt_in\\a:b.txt is left out: its name holds a byte below 32 or one of "
            "< > : \" / \\ | ? *\n");
  EXPECT_NE(t.console.out.find("Subfolder txt_in is empty"), std::string::npos);
}

// Two of the three files count: the capital extension is accepted and c.dat is not.
TEST(FileCountTest, CountsEveryListedFile) {
  TestEnv t;
  t.dir.write("txt_in/a.txt", "a");
  t.dir.write("txt_in/B.TXT", "b");
  t.dir.write("txt_in/c.dat", "c");
  EXPECT_EQ(count_input_files(t.ctx), 2);
  EXPECT_EQ(t.console.out, "\n");
}

// Any key ends this prompt, so a single x is enough, unlike the stop for an empty txt_in, which
// waits for a 1.
TEST(FileCountTest, MissingTxtInStopsTheRun) {
  TestEnv t;
  t.console.keys = {"x"};
  EXPECT_EQ(exit_status_of([&] { count_input_files(t.ctx); }), 1);
  EXPECT_EQ(t.console.out, "\n" + std::string(18, '-') +
                               "\nmissing txt_in subfolder\n\n<...> any key to continue and end\n");
}

}  // namespace
}  // namespace docbase
