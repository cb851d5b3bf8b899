/*
 * Tests the neighbour lookup on small page lists, the navigation block in its three variants, and
 * the link group after a word element. The lookups compare names, while the writers' output is
 * read back from a file and compared as whole text, so a single blank or line end matters.
 */
#include "reference/pages/navigation.h"

#include <gtest/gtest.h>

#include "reference/pages/pages_test_support.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::crlf;
using testing::TestEnv;

TEST(NeighbourLookup, LoweredListLinesAroundTheFirstMatch) {
  TestEnv t;
  // Lowered, the second and fourth lines are the same name, so the list holds a duplicate whose
  // first place must win.
  t.dir.write("group_page_all_sort.txt",
              crlf({"page_01.htm", "PAGE_02.HTM", "page_03.htm", "page_02.htm", "page_04.htm"}));
  const SortedPageList list = read_sorted_page_list(*t.fs);
  struct Case {
    const char* page;
    const char* before;
    const char* next;
  };
  // "Page_03.HTM" is found at index 2; its neighbours at 1 and 3 are both page_02.htm. Asking for
  // page_02.htm itself stops at index 1, so its next page is page_03.htm and not page_04.htm.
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

TEST(NeighbourLookup, EmptyFollowingLineGivesNoNextAndMissingListNoNeighbours) {
  TestEnv t;
  // The list file does not exist yet, so the lookup runs on an empty list.
  const PageNeighbours none = neighbour_lookup(read_sorted_page_list(*t.fs), "page_01.htm");
  EXPECT_EQ(none.before, "");
  EXPECT_EQ(none.next, "");
  // The empty line is a neighbour like any other and is not skipped: page_01.htm does not get
  // page_02.htm as its next page, nor the other way round.
  t.dir.write("group_page_all_sort.txt", "page_01.htm\r\n\r\npage_02.htm\r\n");
  const SortedPageList list = read_sorted_page_list(*t.fs);
  EXPECT_EQ(neighbour_lookup(list, "page_01.htm").next, "");
  EXPECT_EQ(neighbour_lookup(list, "page_02.htm").before, "");
}

// The file is read after the writer has been closed and destroyed, so the whole block is in it.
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
  // Top and group_end must give the same text, with a blank after the Next link; closing differs
  // by that blank alone.
  EXPECT_EQ(block(t, both, NavigationVariant::top),
            crlf({"<br>", before, "<a href=\"page_03.htm\"> Next </a> ", content}));
  EXPECT_EQ(block(t, both, NavigationVariant::group_end),
            crlf({"<br>", before, "<a href=\"page_03.htm\"> Next </a> ", content}));
  EXPECT_EQ(block(t, both, NavigationVariant::closing),
            crlf({"<br>", before, "<a href=\"page_03.htm\"> Next </a>", content}));
  // Without neighbours the line break and the content link remain.
  EXPECT_EQ(block(t, PageNeighbours{}, NavigationVariant::closing), crlf({"<br>", content}));
  EXPECT_EQ(block(t, PageNeighbours{"", "page_02.htm"}, NavigationVariant::top),
            crlf({"<br>", "<a href=\"page_02.htm\"> Next </a> ", content}));
}

// Uses the run context of t, so a test can switch find_word between two calls.
std::string link_group(TestEnv& t, const GroupRecord& r, std::int64_t group,
                       std::int64_t last_on_page) {
  {
    TextWriter page(*t.fs, "link.htm");
    write_link_group(t.ctx, page, r, group, last_on_page);
    page.close();
  }
  return t.dir.read("link.htm");
}

TEST(LinkGroup, LaterOccurrenceOnThePageAndNoNextPage) {
  TestEnv t;
  // An occurrence before the last one, on a word with no further page: the link moves on from 4 to
  // 5 and the bracket closes after "c".
  const GroupRecord r{"page_02.htm", "", "", "alpha", "id00000007", "4", ""};
  EXPECT_EQ(link_group(t, r, 2, 6),
            crlf({"<span hidden id=\"id00000007\">",
                  "(4)(<a href=\"#id00000007_5\">&gt;</a>,",
                  "<a href=\"i_2.htm#id00000007\">i</a>,",
                  "<a href=\"s_2.htm#id00000007_4\">s</a>,",
                  "<a href=\"files_list.htm\">c)</a></span>",
                  "<span id=\"id00000007_4\"></span>"}));
}

TEST(LinkGroup, LastOnThePageWithANextPage) {
  TestEnv t;
  // The last occurrence, with a further page: the own number without link text, and a ">>" link to
  // the word's id on page_03.htm.
  const GroupRecord r{"page_01.htm", "", "", "alpha", "id00000007", "6", "page_03.htm"};
  EXPECT_EQ(link_group(t, r, 1, 6),
            crlf({"<span hidden id=\"id00000007\">",
                  "(6)(<a href=\"#id00000007_6\"></a>",
                  "<a href=\"i_1.htm#id00000007\">i</a>,",
                  "<a href=\"s_1.htm#id00000007_6\">s</a>,",
                  "<a href=\"files_list.htm\">c</a>,",
                  "<a href=\"page_03.htm#id00000007\">&gt;&gt;)</a></span>",
                  "<span id=\"id00000007_6\"></span>"}));
  // A missing occurrence file (0) and a higher number both give no "&gt;".
  EXPECT_NE(link_group(t, r, 1, 0).find("(6)(<a href=\"#id00000007_6\"></a>\r\n"),
            std::string::npos);
}

TEST(LinkGroup, PagesListAndFindWordOffWriteNothing) {
  TestEnv t;
  GroupRecord r{"page_01.htm", "", "", "Pages_list", "id00000001", "1", ""};
  EXPECT_EQ(link_group(t, r, 1, 3), "");
  // The comparison is case-sensitive, so this spelling gets its links; that also shows the empty
  // text above came from the word.
  r.word = "pages_list";  // only the exact spelling is left out
  EXPECT_NE(link_group(t, r, 1, 3), "");
  t.ctx.find_word = false;
  EXPECT_EQ(link_group(t, r, 1, 3), "");
}

}  // namespace
}  // namespace docbase::reference
