/*
 * Compares the complete text of a link group, line ends included, for a word that occurs again on
 * the page, for its last occurrence, and for the cases that write nothing. Each test builds a
 * record by hand and passes last_on_page directly, so no occurrence file is needed.
 */
#include "reference/pages/link_group.h"

#include <gtest/gtest.h>

#include "reference/index/index_test_support.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::crlf;
using testing::TestEnv;

// The writer is closed and gone before the file is read back. The last test expects an empty text
// after a call that wrote lines, so each new writer must start the file afresh.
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
  // 4 is below 6, so the link goes to 5; the empty next page puts the closing bracket after "c".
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
  // 6 is not below 6, so the link keeps its own number and has no text.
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
  r.word = "pages_list";  // only the exact spelling is left out
  EXPECT_NE(link_group(t, r, 1, 3), "");
  // The same record has just produced text, so the empty result now comes from the switch and not
  // from the word.
  t.ctx.find_word = false;
  EXPECT_EQ(link_group(t, r, 1, 3), "");
}

}  // namespace
}  // namespace docbase::reference
