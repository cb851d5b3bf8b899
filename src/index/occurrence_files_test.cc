#include "index/occurrence_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/records.h"

namespace docbase {
namespace {

std::string line_of(std::string_view page, std::string_view word) {
  std::string line;
  append_record(line, {page, "         1", "     1", word, "id00000007"});
  line.resize(line.size() - 2);  // without CR LF
  return line;
}

TEST(OccurrenceFileScanTest, NextPageAndLastOccurrencePerPage) {
  OccurrenceFileScan scan;
  for (const std::string& line :
       {line_of("page_01.htm", "abc"), line_of("page_01.htm", "abc"),
        line_of("page_03.htm", "see:page_01.htm"), line_of("page_01.htm", "abc"),
        line_of("page_04.htm", "abc"), line_of("page_02.htm", "abc")}) {
    scan.add_line(line);
  }
  EXPECT_EQ(scan.line_count(), 6);
  // A run followed by a greater page.
  EXPECT_EQ(scan.next_page("page_01.htm"), "page_03.htm");
  // page_03's only run is followed by a smaller page.
  EXPECT_EQ(scan.next_page("page_03.htm"), "");
  EXPECT_EQ(scan.next_page("page_04.htm"), "");
  EXPECT_EQ(scan.next_page("page_02.htm"), "");  // the last run
  EXPECT_EQ(scan.next_page("page_09.htm"), "");
  // Line 3 names page_01 in its word, so the first run of page_01 is 1 to 4.
  EXPECT_EQ(scan.last_occurrence_on_page("page_01.htm"), 4);
  EXPECT_EQ(scan.last_occurrence_on_page("page_03.htm"), 3);
  EXPECT_EQ(scan.last_occurrence_on_page("page_02.htm"), 6);
  // A page no line names: the number of lines.
  EXPECT_EQ(scan.last_occurrence_on_page("page_09.htm"), 6);
}

TEST(OccurrenceFileScanTest, LaterRunsAreTriedWhenTheFirstIsFollowedBySmallerPages) {
  OccurrenceFileScan scan;
  for (const char* page : {"page_03.htm", "page_01.htm", "page_03.htm", "page_03.htm",
                           "page_05.htm", "page_03.htm", "page_07.htm"}) {
    scan.add_line(line_of(page, "abc"));
  }
  EXPECT_EQ(scan.next_page("page_03.htm"), "page_05.htm");
  EXPECT_EQ(scan.next_page("page_01.htm"), "page_03.htm");
  EXPECT_EQ(scan.next_page("page_05.htm"), "");
  // The first run of page_03 is line 1 alone.
  EXPECT_EQ(scan.last_occurrence_on_page("page_03.htm"), 1);
}

TEST(OccurrenceFileScanTest, NumberedPageNamesInALine) {
  std::vector<std::string_view> names;
  numbered_page_names_in("xpage_01.htm page_.htm page_2.html page_3 page_01.htm page_page_4.htm",
                         &names);
  EXPECT_EQ(names, (std::vector<std::string_view>{"page_01.htm", "page_2.htm", "page_4.htm"}));
}

}  // namespace
}  // namespace docbase
