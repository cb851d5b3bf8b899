/*
 * Checks, from tables of names, how a listed input name becomes the safe name of its working copy
 * and how names::source_page turns a name into the path of its page. The two are tested apart:
 * source_page gets its names directly, not from safe_name.
 */
#include "workspace/safe_names.h"

#include <gtest/gtest.h>

#include "run/file_names.h"

namespace docbase {
namespace {

// The second field is the expected result, which in the last test is a page path.
struct NameCase {
  const char* listed;
  const char* safe;
};

TEST(SafeNameTest, MakesEveryByteOfTheBaseSafe) {
  const NameCase cases[] = {
      {"my notes-1.txt", "my_notes_1.txt"},
      {"a.b.txt", "a_b.txt"},
      {"a.b.c.txt", "a_b_c.txt"},
      {"report.TXT", "report.TXT"},   // already safe; the extension keeps its case
      {"x-y.TXT", "x_y.TXT"},
      {"Gr\xC3\xBC\xC3\x9F" "e.txt", "Gr____e.txt"},  // one "_" per UTF-8 byte
      {"notes.txt.txt", "notes.txt.txt"},             // the first ".txt" ends the base
      {"plain.txt", "plain.txt"},
      {"no extension", "no extension"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_name(c.listed), c.safe) << c.listed;
}

// The base is trimmed before its bytes are replaced, so "page .txt" is judged as "page" and gets
// no "_" at its end. Only the start of the base counts for "page_", which leaves "my page_7.txt"
// without a prefix.
TEST(SafeNameTest, NamesThatCouldPassForNumberedPagesGetFilePrefix) {
  const NameCase cases[] = {
      {"page_7.txt", "file_page_7.txt"},
      {"Page_7.txt", "file_Page_7.txt"},
      {"page_.txt", "file_page_.txt"},
      {"page-7.txt", "file_page_7.txt"},  // the hyphen becomes "_" first
      {"page.txt", "file_page.txt"},
      {"PAGE.Txt", "file_PAGE.Txt"},
      {"page .txt", "file_page.txt"},
      {"my page_7.txt", "my_page_7.txt"},
      {"page1.txt", "page1.txt"},
      {"pages.txt", "pages.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_name(c.listed), c.safe) << c.listed;
}

// f_promote.htm in htm_in is the advertising page's name.
TEST(SafeNameTest, NamesThatCouldPassForTheAdvertisingPageGetFilePrefix) {
  // The whole base must match here, so f_promote2 passes. In "f_promote.txt.txt" the base ends at
  // the first ".txt" and does match.
  const NameCase cases[] = {
      {"f_promote.txt", "file_f_promote.txt"},
      {"F_Promote.TXT", "file_F_Promote.TXT"},
      {"f-promote.txt", "file_f_promote.txt"},  // made safe first
      {"f promote.txt", "file_f_promote.txt"},
      {" f_promote .txt", "file_f_promote.txt"},
      {"f_promote.txt.txt", "file_f_promote.txt.txt"},
      {"my_f_promote.txt", "my_f_promote.txt"},
      {"f_promote2.txt", "f_promote2.txt"},
      {"f_promot.txt", "f_promot.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_name(c.listed), c.safe) << c.listed;
}

// Blanks at the ends go, but one between words becomes "_".
TEST(SafeNameTest, WorksOnTheNameTrimmedOfBlanks) {
  const NameCase cases[] = {
      {" lead.txt", "lead.txt"},
      {"   lead.txt", "lead.txt"},
      {"trail.txt  ", "trail.txt"},
      {"  two words .txt", "two_words.txt"},
      {" page_1.txt", "file_page_1.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_name(c.listed), c.safe) << '"' << c.listed << '"';
}

// Inner blanks stay, as in "a b.txt", since nothing is made safe here. A name without the
// extension gives an empty path.
TEST(SourcePagePathTest, CutsTheTrimmedNameAtTheDotOfTxt) {
  const NameCase cases[] = {
      {"my_notes_1.txt", "htm_wrk\\my_notes_1.htm"},
      {"report.TXT", "htm_wrk\\report.htm"},
      {"a b.txt", "htm_wrk\\a b.htm"},
      {" lead.txt", "htm_wrk\\lead.htm"},
      {"x.txt.txt", "htm_wrk\\x.htm"},
      {"no extension", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(names::source_page(c.listed), c.safe) << c.listed;
}

}  // namespace
}  // namespace docbase
