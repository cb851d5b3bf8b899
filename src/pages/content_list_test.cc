/*
 * Compares the written list as a whole with an expected page in which only the links differ from
 * test to test. TestEnv supplies the context and the directory the file is read back from.
 */
#include "pages/content_list.h"

#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::crlf;
using testing::TestEnv;

// The date and time lines are fixed text, so the tests pass only while TestEnv's context gives
// that same moment.
std::vector<std::string> content_list(std::initializer_list<std::string> links) {
  std::vector<std::string> lines = {
      "<html>", "<br>", "<head>", "<br>",
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", "<br>",
      "<title>index of key words</title>", "<br>", "</head>", "<br>", "<body>", "<br>",
      "QUICK AND EASY INFORMATION SEARCH", "<br>",
      "We offer users a fast and efficient way to search for information in input files, and "
      "they can also continue their search with the help of program-defined Google search "
      "phrases.",
      "<br>", "Just double-clicking on any word is enough to access the index of all words.",
      "<br>", "<br>", "Details:", "<br>",
      "<a href=\"http://www.example.org\">http://www.example.org</a>", "<br><br>",
      "Date (mm-dd-yy) = 12-16-2026<br>", "Time (h:m:s)    = 09:05:07<br>", "<br>"};
  lines.insert(lines.end(), links);
  lines.insert(lines.end(), {"<br><br>", "</body>", "</html>"});
  return lines;
}

TEST(ContentList, OneLinkPerPageOfTheSortedPageList) {
  TestEnv t;
  // The capital in Page_02.htm shows that names go out as given, not lowered.
  write_content_list(t.ctx, {"page_01.htm", "Page_02.htm"});
  EXPECT_EQ(t.dir.read("files_list.htm"),
            crlf(content_list(
                {"<a href=\"page_01.htm\"><span id = \"page_01.htm\" >page_01.htm</span></a><br>",
                 "<a href=\"Page_02.htm\"><span id = \"Page_02.htm\" >Page_02.htm</span></a><br>"})));
}

TEST(ContentList, RewrittenWholeEachTimeAndWithoutPagesNoLinks) {
  TestEnv t;
  // The old content is longer than the new page, so a writer that did not cut the file first would
  // leave a tail of x and fail the comparison.
  t.dir.write("files_list.htm", std::string(5000, 'x'));
  write_content_list(t.ctx, {});
  EXPECT_EQ(t.dir.read("files_list.htm"), crlf(content_list({})));
}

}  // namespace
}  // namespace docbase
