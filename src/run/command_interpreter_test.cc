/*
 * Runs the interpreter's commands in a test directory and checks the places where a command leaves
 * its mark: the redirection file, the captured console and the directory's contents. A test
 * prepares files through t.dir, acts through shell, then reads back through t.dir and t.console.
 * Captured console text accumulates across calls, so the order of calls within a test matters, and
 * err is cleared where a later message is to be compared alone. wildcard_match and listing_less
 * are checked first, without the fixture, and the large sort test uses listing_less as its
 * reference. The last test puts a file system whose writes throw beneath the interpreter to see
 * what a failed command leaves behind.
 */
#include "run/command_interpreter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TestEnv;

// Members are built in declaration order, and shell keeps references to the file system and
// console inside t, so t has to stay declared before shell.
struct Shell : ::testing::Test {
  TestEnv t;
  CommandInterpreter shell{*t.fs, t.console};
  std::string root() const { return t.dir.path(); }
};

// True when text starts with a listing's date and time: "MM/DD/YYYY  HH:MM AM".
bool starts_with_date(std::string_view text) {
  // In the shape a 9 stands for one digit and ? for A or P, while other characters stand for
  // themselves. The shape is 20 characters long, and mask_dates cuts exactly that many, so the two
  // have to change together.
  static constexpr std::string_view shape = "99/99/9999  99:99 ?M";
  // A shorter text is refused here, which keeps text[i] in range in the loop below.
  if (text.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = text[i];
    const bool ok = shape[i] == '9' ? (c >= '0' && c <= '9')
                    : shape[i] == '?' ? (c == 'A' || c == 'P')
                                      : c == shape[i];
    if (!ok) return false;
  }
  return true;
}

// The listing with each line's date and time column, which depends on the
// clock, replaced by "DATE".
std::string mask_dates(const std::string& listing) {
  std::string out;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    // The end is moved past the '\n' so that each line keeps its own line end in the result. A
    // last line without one runs to the end of the listing.
    end = end == std::string::npos ? listing.size() : end + 1;
    const std::string_view line(listing.data() + start, end - start);
    // Only the stamp is replaced, so the blanks after it stay and the column widths are still
    // compared. Headers and summary lines do not fit the shape and pass through unchanged.
    out += starts_with_date(line) ? "DATE" + std::string(line.substr(20)) : std::string(line);
    start = end;
  }
  return out;
}

// The less obvious rules are about dots: "*.*" also matches a name without a dot, "*." matches
// just names that contain none, so "trailing." fails, and "abc.*" matches plain "abc". A ? needs
// exactly one character. "*a*b" against "xaxxb" requires the star to give back characters until
// the final b lands on the end of the name.
TEST(WildcardMatch, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "a.txt", true},          {"*.*", "noext", true},
      {"*.*", "a.b.c", true},          {"*.", "htm_in", true},
      {"*.", "a.txt", false},          {"*.", "trailing.", false},
      {"*", "anything.x", true},       {"?", "a", true},
      {"?", "ab", false},              {"?", "", false},
      {"a?c", "abc", true},            {"a?c", "ac", false},
      {"*.TXT", "report.txt", true},   {"PAGE_*.htm", "page_01.HTM", true},
      {"page_*.htm", "page_01.html", false},
      {"*.htm*", "page_01.html", true}, {"*.htm*", "index.htm", true},
      {"*.htm*", "index.ht", false},    {"wrd_24*.txt", "wrd_24_3.txt", true},
      {"wrd_24*.txt", "wrd_2.txt", false},
      {"check_*.txt", "check_01.txt", true},
      {"abc.*", "abc", true},           {"abc.*", "abcd", false},
      {"*a*b", "xaxxb", true},          {"*a*b", "xaxxbx", false},
      // Only ASCII letters fold.
      {"\xC3\x84*", "\xC3\xA4.txt", false},
  };
  for (const auto& c : cases) {
    // EXPECT lets the loop go on after a mismatch, so the pattern and name are printed to tell
    // which row failed.
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(ListingLess, FoldsCaseThenRawBytes) {
  // This pins the direction of the folding: '_' is 0x5F, below 'a' (0x61) but above 'A' (0x41), so
  // folding to upper case would reverse the result.
  EXPECT_TRUE(listing_less("_x", "a"));    // '_' sorts before letters once folded
  EXPECT_TRUE(listing_less("A", "a"));     // equal folded: raw bytes
  EXPECT_FALSE(listing_less("a", "A"));
  EXPECT_TRUE(listing_less("a", "B"));
  EXPECT_TRUE(listing_less("ab", "ABC"));  // a prefix first
  EXPECT_TRUE(listing_less("", "a"));
  // Equal names must compare false both ways, because std::sort requires a strict ordering and is
  // given this function further down.
  EXPECT_FALSE(listing_less("x", "x"));
  // As a signed char 0xC3 would be negative and sort ahead of 'z'.
  EXPECT_TRUE(listing_less("z", "\xC3\xA4"));  // bytes are unsigned
  EXPECT_TRUE(listing_less("     12", "     3"));  // a blank before a digit
}

// The redirection file is made before the directory is read, so dir_01.txt appears in its own
// listing. Folders are listed beside files, which is why folder.txt is there. b.txt precedes
// B1.txt because '.' (0x2E) is below '1' (0x31). The test needs a file system that keeps a.txt and
// A.txt apart.
TEST_F(Shell, BareListingIsInListingOrderAndListsItsOwnRedirection) {
  for (const char* name : {"b.txt", "a.txt", "A.txt", "_x.txt", "B1.txt", "c.htm"}) {
    t.dir.write(name, "x");
  }
  t.dir.make_dir("folder.txt");
  shell.dir_bare("*.TXT", Redirect::to("dir_01.txt"));
  EXPECT_EQ(t.dir.read("dir_01.txt"),
            "_x.txt\r\nA.txt\r\na.txt\r\nb.txt\r\nB1.txt\r\ndir_01.txt\r\nfolder.txt\r\n");
  EXPECT_EQ(t.console.err, "");

  // Unredirected, the names go to the console with its own line end.
  shell.dir_bare("*.htm", Redirect::console());
  EXPECT_EQ(t.console.out, "c.htm\n");
}

TEST_F(Shell, BareListingOfFoldersAndMisses) {
  t.dir.make_dir("htm_in");
  t.dir.make_dir("Txt_Wrk");
  t.dir.write("htm_in/P.htm", "x");
  t.dir.write("noext", "x");
  t.dir.write("dot.txt", "x");
  // "*." is the customary way to list folders, but it selects by name alone, so the file noext
  // comes along.
  shell.dir_bare("*.", Redirect::to("dir_01.txt"));
  EXPECT_EQ(t.dir.read("dir_01.txt"), "htm_in\r\nnoext\r\nTxt_Wrk\r\n");
  // The folder is found although its case differs, and the names are printed without the folder in
  // front.
  shell.dir_bare("HTM_IN\\*.*", Redirect::to("dir_02.txt"));
  EXPECT_EQ(t.dir.read("dir_02.txt"), "P.htm\r\n");
  EXPECT_EQ(t.console.err, "");

  // dir_01.txt still holds the earlier listing here; a command that finds nothing must
  // nevertheless leave it empty, not stale.
  shell.dir_bare("*.xyz", Redirect::to("dir_01.txt"));
  EXPECT_TRUE(t.dir.exists("dir_01.txt"));
  EXPECT_EQ(t.dir.read("dir_01.txt"), "");
  EXPECT_EQ(t.console.err, "File Not Found\n");

  t.console.err.clear();
  // A missing folder gives a different message from a folder in which nothing matches.
  shell.dir_bare("missing\\*.txt", Redirect::to("dir_01.txt"));
  EXPECT_EQ(t.dir.read("dir_01.txt"), "");
  EXPECT_EQ(t.console.err, "The system cannot find the path specified.\n");
}

TEST_F(Shell, FullListingLayout) {
  t.dir.make_dir("htm_in");
  t.dir.write("www.example.com.exe", std::string(1234567, 'x'));
  t.dir.write("a.txt", "abc");
  shell.dir("", Redirect::to("check_01.txt"));
  // The sizes add up as 3 + 0 + 1,234,567 = 1,234,570: check_01.txt is counted as a file but was
  // still empty when it was listed. The three folders are the two dot entries and htm_in. The size
  // is right-aligned in 18 columns after the date, with commas between thousands.
  EXPECT_EQ(mask_dates(t.dir.read("check_01.txt")),
            "\r\n"
            " Directory of " + root() + "\r\n"
            "\r\n"
            "DATE    <DIR>          .\r\n"
            "DATE    <DIR>          ..\r\n"
            "DATE                 3 a.txt\r\n"
            "DATE                 0 check_01.txt\r\n"
            "DATE    <DIR>          htm_in\r\n"
            "DATE         1,234,567 www.example.com.exe\r\n"
            "               3 File(s)      1,234,570 bytes\r\n"
            "               3 Dir(s)\r\n");
  EXPECT_EQ(t.console.err, "");

  // A folder pattern names that folder; "*.txt" leaves out the dot entries.
  t.dir.write("htm_in/f_01.txt", "");
  shell.dir("htm_in\\*.txt", Redirect::to("dir_cur.txt"));
  EXPECT_EQ(mask_dates(t.dir.read("dir_cur.txt")),
            "\r\n"
            " Directory of " + root() + "/htm_in\r\n"
            "\r\n"
            "DATE                 0 f_01.txt\r\n"
            "               1 File(s)              0 bytes\r\n"
            "               0 Dir(s)\r\n");

  // Nothing matched: header and summary, and the miss on standard error.
  shell.dir("*.xyz", Redirect::to("dir_cur.txt"));
  EXPECT_EQ(t.dir.read("dir_cur.txt"),
            "\r\n"
            " Directory of " + root() + "\r\n"
            "\r\n"
            "               0 File(s)              0 bytes\r\n"
            "               0 Dir(s)\r\n");
  // The miss is reported in addition to the header and summary, whereas dir_bare leaves its file
  // empty in the same case.
  EXPECT_EQ(t.console.err, "File Not Found\n");
}

TEST_F(Shell, FullListingDatesAreLocalTime) {
  t.dir.write("a.txt", "");
  shell.dir("a.txt", Redirect::to("d.txt"));
  const std::string listing = t.dir.read("d.txt");
  const std::size_t at = listing.find(" a.txt");
  // The position is used in the arithmetic below, so the test has to stop here if the name is
  // absent.
  ASSERT_NE(at, std::string::npos);
  // Adding 1 to the result of rfind gives the start of the line, and also gives 0 when no '\n'
  // precedes it, since npos wraps around.
  const std::string line = listing.substr(listing.rfind('\n', at) + 1);
  // An ASSERT is needed because std::stoi throws on text that is not a number.
  ASSERT_TRUE(starts_with_date(line)) << line;
  // The offsets follow "MM/DD/YYYY  HH:MM AM": month at 0, day at 3, year at 6 and, after two
  // blanks, the hour at 12. The hour runs from 1 to 12, so midnight must not show as 00.
  const int month = std::stoi(line.substr(0, 2)), day = std::stoi(line.substr(3, 2));
  const int year = std::stoi(line.substr(6, 4)), hour = std::stoi(line.substr(12, 2));
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 1 && hour <= 12);
  EXPECT_GE(year, 2024);
}

// A folder's own files come first in listing order, then each subfolder is walked to its end
// before the next: Sub1 and Sub1/deep are finished before sub2. The typed "f" is printed with its
// real name F, the empty folder adds no line, and other/ lies outside the walk.
TEST_F(Shell, RecursiveListingGivesFilesDepthFirst) {
  for (const char* name : {"F/b.txt", "F/A.txt", "F/sub2/x.txt", "F/Sub1/y.txt",
                           "F/Sub1/deep/z.txt", "F/Sub1/deep/w.htm", "other/o.txt"}) {
    t.dir.write(name, "x");
  }
  t.dir.make_dir("F/empty");
  shell.dir_bare_recursive("f\\*.*", Redirect::to("dir_01.txt"));
  const std::string r = root() + "/F/";
  EXPECT_EQ(t.dir.read("dir_01.txt"), r + "A.txt\r\n" + r + "b.txt\r\n" + r + "Sub1/y.txt\r\n" +
                                          r + "Sub1/deep/w.htm\r\n" + r + "Sub1/deep/z.txt\r\n" +
                                          r + "sub2/x.txt\r\n");
  // The pattern filters files but not the folders walked through: neither Sub1 nor deep matches
  // "*.htm", yet the file below them is found.
  shell.dir_bare_recursive("F\\*.htm", Redirect::to("dir_01.txt"));
  EXPECT_EQ(t.dir.read("dir_01.txt"), r + "Sub1/deep/w.htm\r\n");
  EXPECT_EQ(t.console.err, "");

  // The paths, lower-cased, still name their files.
  shell.dir_bare_recursive("f\\sub1\\*.*", Redirect::to("dir_01.txt"));
  std::string first = t.dir.read("dir_01.txt");
  // Keeps the first path alone, without its CRLF, which would otherwise become part of the name
  // passed to stat.
  first = first.substr(0, first.find('\r'));
  std::transform(first.begin(), first.end(), first.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  EXPECT_TRUE(t.fs->stat(first).has_value()) << first;

  shell.dir_bare_recursive("F\\empty\\*.*", Redirect::to("dir_01.txt"));
  EXPECT_EQ(t.dir.read("dir_01.txt"), "");
  EXPECT_EQ(t.console.err, "File Not Found\n");
}

TEST_F(Shell, RedirectionCreatesEmptiesAppendsBeforeTheCommand) {
  t.dir.write("out.txt", "old contents\r\n");
  // A plain redirection replaces the old contents, while the append below keeps the first line and
  // adds to it.
  shell.chcp(Redirect::to("out.txt"));
  EXPECT_EQ(t.dir.read("out.txt"), "Active code page: 65001\r\n");
  shell.cd(Redirect::append_to("out.txt"));
  EXPECT_EQ(t.dir.read("out.txt"), "Active code page: 65001\r\n" + root() + "\r\n");

  // Two redirections: both created, the output in the last.
  t.dir.make_dir("htm_out");
  t.dir.write("htm_out/f_01.txt", "stale");
  shell.dir_bare("*.list", Redirect::to_both("htm_out\\f_01.txt", "out_null.list"));
  // The first file gets no output but is still emptied, so its "stale" text must be gone. The last
  // file lists itself because it existed before the command ran.
  EXPECT_EQ(t.dir.read("htm_out/f_01.txt"), "");
  EXPECT_EQ(t.dir.read("out_null.list"), "out_null.list\r\n");

  // A redirection into a missing folder: the command does not run.
  shell.md("made", Redirect::to("missing\\f_01.txt"));
  EXPECT_FALSE(t.dir.exists("made"));
  EXPECT_EQ(t.console.err, "The system cannot find the path specified.\n");
  // Output that has nowhere to go must not fall back to the console.
  EXPECT_EQ(t.console.out, "");

  shell.chcp();
  EXPECT_EQ(t.console.out, "Active code page: 65001\n");
}

TEST_F(Shell, FoldersMadeAndRemoved) {
  shell.md("htm_in", Redirect::to("out_null.list"));
  EXPECT_TRUE(t.dir.exists("htm_in"));
  shell.md("HTM_IN", Redirect::to("out_null.list"));
  // The message repeats the name as it was typed, not as the folder is stored. It goes to standard
  // error, so the redirection file stays empty.
  EXPECT_EQ(t.console.err, "A subdirectory or file HTM_IN already exists.\n");
  EXPECT_EQ(t.dir.read("out_null.list"), "");

  t.console.err.clear();
  t.dir.write("htm_in/a.htm", "x");
  shell.rd("htm_in");
  EXPECT_EQ(t.console.err, "The directory is not empty.\n");
  EXPECT_TRUE(t.dir.exists("htm_in/a.htm"));

  t.console.err.clear();
  // rd refuses a folder with contents, so the files have to be deleted before it is called again.
  shell.del("htm_in\\*.*", Redirect::to("out_null.list"));
  shell.rd("Htm_In");
  EXPECT_FALSE(t.dir.exists("htm_in"));
  EXPECT_EQ(t.console.err, "");
  shell.rd("htm_in");
  EXPECT_EQ(t.console.err, "The system cannot find the file specified.\n");
}

TEST_F(Shell, DeleteTakesMatchingFilesOnly) {
  t.dir.write("file_s_1.txt", "x");
  t.dir.write("FILE_S_2.TXT", "x");
  t.dir.write("file_s.txt", "x");
  t.dir.make_dir("file_s_dir.txt");
  shell.del("file_s_*.txt", Redirect::to("null.txt"));
  // The folder matches the pattern but is left alone, and file_s.txt is kept because the pattern
  // wants a second underscore after the s.
  EXPECT_EQ(t.dir.names(), (std::vector<std::string>{"file_s.txt", "file_s_dir.txt", "null.txt"}));
  EXPECT_EQ(t.console.err, "");

  shell.del("file_s_*.txt", Redirect::to("null.txt"));
  // A pattern that matches no file is reported with its absolute path, and null.txt is again made
  // and left empty.
  EXPECT_EQ(t.console.err, "Could Not Find " + root() + "/file_s_*.txt\n");
  EXPECT_EQ(t.dir.read("null.txt"), "");

  // A plain name deletes the file it names, not its case twin.
  t.dir.write("a.txt", "lower");
  t.dir.write("A.txt", "upper");
  shell.del("A.txt");
  EXPECT_TRUE(t.dir.exists("a.txt"));
  EXPECT_FALSE(t.dir.exists("A.txt"));

  t.console.err.clear();
  shell.del("missing\\*.*");
  EXPECT_EQ(t.console.err, "The system cannot find the path specified.\n");
}

TEST_F(Shell, ForEachDeleteIsSilent) {
  t.dir.write("check_01.txt", "x");
  t.dir.write("Check_02.TXT", "x");
  t.dir.write("keep.txt", "x");
  // Unlike del, this command says nothing when no file matches, as the second call below shows.
  // Appending still creates the file when it does not exist.
  shell.for_each_del("check_*.txt", Redirect::append_to("out_null.txt"));
  EXPECT_EQ(t.dir.names(), (std::vector<std::string>{"keep.txt", "out_null.txt"}));
  EXPECT_EQ(t.dir.read("out_null.txt"), "");
  shell.for_each_del("check_*.txt", Redirect::append_to("out_null.txt"));
  EXPECT_EQ(t.console.err, "");
  EXPECT_EQ(t.console.out, "");
}

TEST_F(Shell, CopyIntoFoldersAndFiles) {
  t.dir.write("txt_in/b.txt", "bee");
  t.dir.write("txt_in/A.TXT", "ay");
  t.dir.write("txt_in/skip.htm", "x");
  t.dir.make_dir("txt_in/sub.txt");
  t.dir.make_dir("txt_wrk");
  shell.copy("txt_in\\*.txt", "txt_wrk\\", Redirect::to("out_null.list"));
  // The folder sub.txt matches the pattern but is neither copied nor counted, and skip.htm does
  // not match.
  EXPECT_EQ(t.dir.read("out_null.list"), "        2 file(s) copied.\r\n");
  EXPECT_EQ(t.dir.names("txt_wrk"), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(t.dir.read("txt_wrk/A.TXT"), "ay");

  // An empty target is the working directory; a folder's name with its
  // separator is the folder.
  shell.copy("TXT_WRK\\b.txt", "", Redirect::to("out_null.list"));
  EXPECT_EQ(t.dir.read("b.txt"), "bee");
  t.dir.make_dir("htm_out");
  shell.copy("b.txt", "HTM_OUT\\", Redirect::to("out_null.list"));
  EXPECT_EQ(t.dir.read("htm_out/b.txt"), "bee");
  EXPECT_EQ(t.dir.read("out_null.list"), "        1 file(s) copied.\r\n");
  // Without it, the name stays a file name that the folder has taken: the
  // copy cannot slip into the folder, and the failure stops the run.
  t.dir.make_dir("page_02.htm");
  try {
    shell.copy("b.txt", "page_02.htm", Redirect::to("out_null.list"));
    // Reached only if copy returns normally, which would otherwise let the test pass without the
    // expected exception.
    ADD_FAILURE() << "copied onto a folder";
  } catch (const WriteFailure& failure) {
    EXPECT_EQ(failure.path() + ": " + failure.what(), "page_02.htm: Is a directory");
  }
  EXPECT_EQ(t.dir.names("page_02.htm"), std::vector<std::string>{});

  // Overwriting a file whose name differs in case keeps the existing name.
  t.dir.write("Page_01.htm", "old");
  t.dir.write("stem_02.htm", "annotated");
  shell.copy("stem_02.htm", "page_01.htm", Redirect::to("out_null.list"));
  // Reading the content under the old spelling and finding no file under the new one shows that
  // the existing file was overwritten, not joined by a case twin.
  EXPECT_EQ(t.dir.read("Page_01.htm"), "annotated");
  EXPECT_FALSE(t.dir.exists("page_01.htm"));
  EXPECT_EQ(t.console.err, "");

  // Nothing to copy, or a missing target folder: nothing copied.
  shell.copy("i_*.htm", "htm_out\\", Redirect::to("out_null.list"));
  // The count is written even when it is zero and the reason has gone to standard error.
  EXPECT_EQ(t.dir.read("out_null.list"), "        0 file(s) copied.\r\n");
  EXPECT_EQ(t.console.err, "The system cannot find the file specified.\n");
  t.console.err.clear();
  shell.copy("b.txt", "nowhere\\", Redirect::to("out_null.list"));
  EXPECT_EQ(t.dir.read("out_null.list"), "        0 file(s) copied.\r\n");
  EXPECT_EQ(t.console.err, "The system cannot find the path specified.\n");
  t.console.err.clear();
  shell.copy("B.TXT", "b.txt", Redirect::to("out_null.list"));
  EXPECT_EQ(t.console.err, "The file cannot be copied onto itself.\n");
  // The two spellings name one file, so the copy has to be refused before the target is opened for
  // writing, or the contents would be lost.
  EXPECT_EQ(t.dir.read("b.txt"), "bee");
}

// Among many sources, the one that cannot be copied is named before the
// message; the others are copied.
TEST_F(Shell, CopyNamesEachSourceItCannotCopy) {
  testing::TempDir outside(false);
  outside.write("secret.txt", "outside");
  t.dir.write("txt_in/a.txt", "a");
  t.dir.write("txt_in/c.txt", "c");
  // The link leads out of the working directory and sorts between a.txt and c.txt, so copying
  // c.txt proves that the command continued after the refusal. Without the link the test would
  // show nothing, hence the ASSERT.
  ASSERT_EQ(::symlink((outside.path() + "/secret.txt").c_str(),
                      (t.dir.path() + "/txt_in/b.txt").c_str()),
            0);
  t.dir.make_dir("txt_wrk");
  shell.copy("txt_in\\*.txt", "txt_wrk\\", Redirect::to("out_null.list"));
  EXPECT_EQ(t.dir.read("out_null.list"), "        2 file(s) copied.\r\n");
  EXPECT_EQ(t.dir.names("txt_wrk"), (std::vector<std::string>{"a.txt", "c.txt"}));
  // The message names the link inside the directory, not the file it points to.
  EXPECT_EQ(t.console.err, t.dir.path() + "/txt_in/b.txt\nAccess is denied.\n");
}

TEST_F(Shell, RenameWithinItsFolder) {
  t.dir.write("txt_wrk/my file.txt", "x");
  t.dir.write("txt_wrk/Taken.txt", "y");
  shell.rename("txt_wrk\\my file.txt", "my_file.txt");
  // The new name is given without a folder and the file stays in txt_wrk. names() returns byte
  // order, not listing order, so Taken.txt with its capital T comes before my_file.txt.
  EXPECT_EQ(t.dir.names("txt_wrk"), (std::vector<std::string>{"Taken.txt", "my_file.txt"}));

  // A name that exists in another case is a duplicate.
  shell.rename("txt_wrk\\my_file.txt", "taken.txt");
  EXPECT_EQ(t.console.err, "A duplicate file name exists, or the file cannot be found.\n");
  // After the refusal both files must still hold their own contents.
  EXPECT_EQ(t.dir.read("txt_wrk/my_file.txt"), "x");
  EXPECT_EQ(t.dir.read("txt_wrk/Taken.txt"), "y");

  t.console.err.clear();
  shell.rename("txt_wrk\\gone.txt", "new.txt");
  EXPECT_EQ(t.console.err, "The system cannot find the file specified.\n");
}

TEST_F(Shell, SortCollatesAndEndsEveryLineInCrLf) {
  // Every line end kind, an empty line, and a last line without an end.
  t.dir.write("in.txt", "b\nB\r\na\r\rA\rab\na b\r\n_\nb");
  shell.sort("in.txt", "out.txt");
  // The input splits into nine lines: b, B, a, an empty one between the two '\r', A, ab, "a b", _
  // and b. All nine come back, so duplicates are kept, and "a b" precedes "ab" because a blank is
  // below a letter.
  EXPECT_EQ(t.dir.read("out.txt"), "\r\n_\r\nA\r\na\r\na b\r\nab\r\nB\r\nb\r\nb\r\n");
  EXPECT_EQ(t.console.err, "");

  // The input may be its own output.
  shell.sort("out.txt", "OUT.TXT");
  // The output goes into the existing out.txt, and no second file named OUT.TXT appears.
  EXPECT_EQ(t.dir.names(), (std::vector<std::string>{"in.txt", "out.txt"}));
  EXPECT_EQ(t.dir.read("out.txt"), "\r\n_\r\nA\r\na\r\na b\r\nab\r\nB\r\nb\r\nb\r\n");

  t.dir.write("empty.txt", "");
  shell.sort("empty.txt", "sorted.txt");
  // No lines in means no bytes out, not a lone CRLF.
  EXPECT_EQ(t.dir.read("sorted.txt"), "");

  shell.sort("missing.txt", "never.txt");
  // The input has to be found before the output file is created, so a failed sort leaves no empty
  // file.
  EXPECT_FALSE(t.dir.exists("never.txt"));
  EXPECT_EQ(t.console.err, "The system cannot find the file specified.\n");
}

TEST_F(Shell, SortOfALargeInputMergesChunksAndLeavesNoTemporaries) {
  // Enough lines for more chunks than one merge takes at once.
  std::vector<std::string> lines;
  // A fixed start value and unsigned arithmetic that wraps at 32 bits give the same input on each
  // run.
  std::uint32_t state = 7;
  std::string input;
  for (int i = 0; i < 120001; ++i) {
    // Each line looks like "Ab",1234 with its quotes: a letter from A to F, one from a to c, and a
    // number from 0 to 4999. That allows 90,000 different lines for 119,880 places, so duplicates
    // are certain. The whole input is roughly 1.25 million bytes against the 65,536 of
    // kSortMemory.
    state = state * 1103515245u + 12345u;
    std::string line = "\"" + std::string(1, static_cast<char>('A' + (state >> 16) % 6)) +
                       std::string(1, static_cast<char>('a' + (state >> 20) % 3)) + "\"," +
                       std::to_string((state >> 8) % 5000);
    // Makes 121 lines empty, at 0, 997, 1994 and so on, so that empty lines also pass through the
    // merge. The line ends are mixed as well, one '\n' to two CRLF.
    if (i % 997 == 0) line.clear();
    lines.push_back(line);
    input += line + (i % 3 == 0 ? "\n" : "\r\n");
  }
  t.dir.write("wrd_11_1.txt", input);
  shell.sort("wrd_11_1.txt", "wrd_12_1.txt", Redirect::to("out_null.list"));
  // std::sort does not keep equal elements in order, but listing_less breaks ties by raw bytes, so
  // lines that compare equal are identical and there is just one correct result.
  std::sort(lines.begin(), lines.end(),
            [](const std::string& a, const std::string& b) { return listing_less(a, b); });
  std::string expected;
  for (const auto& line : lines) expected += line + "\r\n";
  // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, each over a million
  // bytes long.
  EXPECT_TRUE(t.dir.read("wrd_12_1.txt") == expected);
  EXPECT_EQ(t.dir.names(),
            (std::vector<std::string>{"out_null.list", "wrd_11_1.txt", "wrd_12_1.txt"}));
  EXPECT_EQ(t.dir.read("out_null.list"), "");
  EXPECT_EQ(t.console.err, "");
}

TEST_F(Shell, FindOutputForms) {
  t.dir.write("check_01.txt", "a.EXE here\nnothing\nwww.example.com.exe");
  shell.find_ignore_case(".exe", "check_01.txt", Redirect::to("check_02.txt"));
  // find puts an empty line and a header with the upper-cased file name before the hits. The last
  // input line has no line end, yet it is searched and written with CRLF.
  EXPECT_EQ(t.dir.read("check_02.txt"),
            "\r\n---------- CHECK_01.TXT\r\na.EXE here\r\nwww.example.com.exe\r\n");

  shell.findstr(".exe", "check_01.txt", false, Redirect::to("check_02.txt"));
  // findstr writes the hits without a header, and with ignore_case false it passes over "a.EXE
  // here".
  EXPECT_EQ(t.dir.read("check_02.txt"), "www.example.com.exe\r\n");
  shell.findstr(".exe", "Check_01.txt", true, Redirect::to("check_02.txt"));
  EXPECT_EQ(t.dir.read("check_02.txt"), "a.EXE here\r\nwww.example.com.exe\r\n");
  EXPECT_EQ(t.console.err, "");

  // Bytes outside ASCII are matched exactly.
  t.dir.write("u.txt", "\xC3\xA4pfel\n\xC3\x84pfel\n");
  shell.findstr("\xC3\xA4", "u.txt", true, Redirect::to("hits.txt"));
  // The two lines differ in one byte, 0xA4 against 0x84, which ignore_case must not treat as the
  // same letter.
  EXPECT_EQ(t.dir.read("hits.txt"), "\xC3\xA4pfel\r\n");
}

TEST_F(Shell, FindOnAMissingFile) {
  shell.find_ignore_case(".exe", "check_01.txt", Redirect::to("check_02.txt"));
  shell.findstr("id", "id.txt", false, Redirect::to("id_out.txt"));
  // Both redirection files exist but are empty: the header of find is not written when its input
  // is missing. In the messages below, find upper-cases the name and findstr keeps it as typed.
  EXPECT_EQ(t.dir.read("check_02.txt"), "");
  EXPECT_EQ(t.dir.read("id_out.txt"), "");
  EXPECT_EQ(t.console.err, "File not found - CHECK_01.TXT\nFile not found - id.txt\n");
}

// A file system whose disk is full: files are created, writes fail.
class FullDisk : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  std::unique_ptr<OutputFile> open_write(std::string_view p, bool append) override {
    // Opening and closing the real file creates or empties it on disk, so a command fails at its
    // first write, not when it opens its output.
    target().open_write(p, append)->close();
    return std::make_unique<Failing>(std::string(p));
  }
  std::unique_ptr<OutputFile> try_open_write(std::string_view p, bool append,
                                             FsStatus* status) override {
    auto file = target().try_open_write(p, append, status);
    // A file that cannot be opened is still reported as null with the status set by the real file
    // system, so that failure stays distinct from a full disk.
    if (!file) return nullptr;
    file->close();
    return std::make_unique<Failing>(std::string(p));
  }

 private:
  struct Failing : OutputFile {
    explicit Failing(std::string p) : path(std::move(p)) {}
    // Throws whatever the length of the data, with the path the file was opened under, as a real
    // failed write would carry it.
    void write(std::string_view) override { throw WriteFailure(path, "No space left on device"); }
    void close() override {}
    std::string path;
  };
};

TEST_F(Shell, WriteFailuresStopTheCommandAndRemoveSortTemporaries) {
  // The interpreter keeps a reference to full, so full has to be declared first and outlive it.
  // The test's own files are written through t.dir and do not meet the failing writes.
  FullDisk full(*t.fs);
  CommandInterpreter on_full_disk(full, t.console);
  t.dir.write("a.txt", "x");
  // dir_01.txt is created before the listing starts, then the first write throws. The exception
  // has to reach the caller and not turn into a console message.
  EXPECT_THROW(on_full_disk.dir_bare("*.txt", Redirect::to("dir_01.txt")), WriteFailure);

  std::string input;
  for (int i = 0; i < 5000; ++i) input += std::to_string(i) + "\n";
  t.dir.write("big.txt", input);
  EXPECT_THROW(on_full_disk.sort("big.txt", "sorted.txt"), WriteFailure);
  // dir_01.txt remains from the first command, since a redirection file is not taken back after a
  // failure. The failed sort leaves neither sorted.txt nor a temporary file, and its input is
  // still there.
  EXPECT_EQ(t.dir.names(), (std::vector<std::string>{"a.txt", "big.txt", "dir_01.txt"}));
}

}  // namespace
}  // namespace docbase
