/*
 * Fixes the exact spelling of the generated names and the limits of what is recognised as one. The
 * cases call the functions directly with literal strings, so no files or folders are needed.
 */
#include "run/file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace docbase {
namespace {

TEST(FileNames, NumberedPageFillsItsWidthOrStandsAlone) {
  EXPECT_EQ(names::numbered_page(1, 2), "page_01.htm");
  EXPECT_EQ(names::numbered_page(10, 2), "page_10.htm");
  EXPECT_EQ(names::numbered_page(7, 3), "page_007.htm");
  // The width is a minimum: a longer number keeps all its digits.
  EXPECT_EQ(names::numbered_page(123, 2), "page_123.htm");
  // Width 0 is what page_number_width gives for fewer than two pages.
  EXPECT_EQ(names::numbered_page(1, 0), "page_1.htm");
}

TEST(FileNames, NumberedPageIsPageDigitsHtmOnly) {
  // The whole name has to match, so a blank at either end, a second extension or a longer one such
  // as ".html" is enough to refuse it. Capitals are accepted here, unlike in the search inside a
  // text.
  const std::pair<const char*, bool> cases[] = {
      {"page_01.htm", true},       {"page_1.htm", true},      {"PAGE_007.HTM", true},
      {"page_.htm", false},        {"page_x.htm", false},     {"page_1a.htm", false},
      {"page_01_01.htm", false},   {"page_01.html", false},   {"page_1.htm ", false},
      {" page_1.htm", false},      {"file_page_01.htm", false}, {"page_01", false},
      {"page_1.htm.htm", false},   {"", false},
  };
  for (const auto& [name, numbered] : cases) {
    EXPECT_EQ(names::is_numbered_page(name), numbered) << '"' << name << '"';
  }
}

// A numbered page name inside a text, as written: small letters only.
TEST(FileNames, NumberedPageInsideAText) {
  // The four candidates start at offsets 1, 13, 23 and 34, counted from 0.
  const std::string text = "xpage_01.htm page_.htm PAGE_2.htm page_3.html";
  EXPECT_EQ(names::next_numbered_page_start(text, 0), 1u);
  EXPECT_EQ(names::numbered_page_at(text, 1), 11u);
  EXPECT_EQ(names::numbered_page_at(text, 13), 0u);  // no digits
  EXPECT_EQ(names::numbered_page_at(text, 23), 0u);  // capitals
  EXPECT_EQ(names::numbered_page_at(text, 34), 10u);  // ".html" holds ".htm"
  // Offset 35 is already past the "p" of the last candidate, so no further "page_" is left to
  // find.
  EXPECT_EQ(names::next_numbered_page_start(text, 35), std::string::npos);
}

TEST(FileNames, WorkingPagesByTheirStems) {
  EXPECT_EQ(names::page_stem("page_01.htm"), "page_01");
  // The cut is made at ".htm", which also begins ".html"; the earlier dot stays in the stem.
  EXPECT_EQ(names::page_stem("a.b.html"), "a.b");
  EXPECT_EQ(names::page_stem("noext"), "noext");
  EXPECT_EQ(names::word_source_page("a b"), "a b_01.htm");
  EXPECT_EQ(names::annotated_copy("page_01"), "page_01_02.htm");
  EXPECT_EQ(names::group_record_file(12), "wrd_24\\wrd_24_12.txt");
  EXPECT_EQ(names::keyword_index_page(3), "i_3.htm");
  EXPECT_EQ(names::search_page(3), "s_3.htm");
  EXPECT_EQ(names::in_folder("htm_out", ""), "htm_out\\");
  EXPECT_EQ(names::emptying_listing("htm_out"), "htm_out\\f_01.txt");
}

TEST(FileNames, TemporaryFilesEndInAColonTag) {
  EXPECT_EQ(names::temporary_file(7), "docbase_7:tmp");
  // The ending alone decides, so a temporary name without "docbase_" counts too.
  EXPECT_TRUE(names::is_temporary_file("sort-chunk-2:tmp"));
  EXPECT_FALSE(names::is_temporary_file("notes:tmp.dat"));
}

}  // namespace
}  // namespace docbase
