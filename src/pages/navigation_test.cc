/*
 * Checks the neighbour lookup on lists with mixed case, repeats and empty lines, and the
 * navigation block byte for byte in each variant. The lookups work on a SortedPageList alone; the
 * block goes through a file that one helper writes, closes and reads back as a string.
 */
#include "pages/navigation.h"

#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::crlf;
using testing::TestEnv;

// Lowering makes PAGE_02.HTM at index 1 and page_02.htm at index 3 the same line. Index 1 wins, so
// the neighbours are page_01.htm and page_03.htm.
TEST(NeighbourLookup, LoweredListLinesAroundTheFirstMatch) {
  const SortedPageList list(
      {"page_01.htm", "PAGE_02.HTM", "page_03.htm", "page_02.htm", "page_04.htm"});
  struct Case {
    const char* page;
    const char* before;
    const char* next;
  };
  const Case cases[] = {
      {"page_01.htm", "", "page_02.htm"},             // first: no Before
      {"page_02.htm", "page_01.htm", "page_03.htm"},  // first match of the lowered name
      {"Page_03.HTM", "page_02.htm", "page_02.htm"},
      {"page_04.htm", "page_02.htm", ""},             // last: no Next
      {"page_09.htm", "", ""},                        // not listed: no neighbours
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const PageNeighbours n = neighbour_lookup(list, c.page);
    EXPECT_EQ(n.before, c.before) << c.page;
    EXPECT_EQ(n.next, c.next) << c.page;
  }
}

TEST(NeighbourLookup, EmptyFollowingLineGivesNoNextAndAnEmptyListNoNeighbours) {
  const PageNeighbours none = neighbour_lookup(SortedPageList({}), "page_01.htm");
  EXPECT_EQ(none.before, "");
  EXPECT_EQ(none.next, "");
  // The empty line keeps its place and is itself the neighbour of both pages; the lookup does not
  // skip past it.
  const SortedPageList list({"page_01.htm", "", "page_02.htm"});
  EXPECT_EQ(neighbour_lookup(list, "page_01.htm").next, "");
  EXPECT_EQ(neighbour_lookup(list, "page_02.htm").before, "");
}

// The writer is closed and gone before the file is read. Calls reuse nav.htm, and each expects
// just its own block there.
std::string block(TestEnv& t, const PageNeighbours& n, NavigationVariant variant) {
  {
    TextWriter page(*t.fs, "nav.htm");
    write_navigation_block(page, n, variant);
    page.close();
  }
  return t.dir.read("nav.htm");
}

TEST(NavigationBlock, TheThreeVariants) {
  TestEnv t;
  const PageNeighbours both{"page_01.htm", "page_03.htm"};
  const std::string before = "<a href=\"page_01.htm\"> Before </a> ";
  const std::string content = "<a href=\"files_list.htm\"> Content </a><br>";
  EXPECT_EQ(block(t, both, NavigationVariant::top),
            crlf({"<br>", before, "<a href=\"page_03.htm\"> Next </a> ", content}));
  EXPECT_EQ(block(t, both, NavigationVariant::group_end),
            crlf({"<br>", before, "<a href=\"page_03.htm\"> Next </a> ", content}));
  // Here Next's closing tag ends the line; the other two variants put a blank after it.
  EXPECT_EQ(block(t, both, NavigationVariant::closing),
            crlf({"<br>", before, "<a href=\"page_03.htm\"> Next </a>", content}));
  EXPECT_EQ(block(t, PageNeighbours{}, NavigationVariant::closing), crlf({"<br>", content}));
  EXPECT_EQ(block(t, PageNeighbours{"", "page_02.htm"}, NavigationVariant::top),
            crlf({"<br>", "<a href=\"page_02.htm\"> Next </a> ", content}));
}

}  // namespace
}  // namespace docbase
