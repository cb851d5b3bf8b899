/*
 * Runs set_display_parameters in a fresh TestEnv for each case and checks its three results: the
 * parameter file, the console output and the display values in the context. The file is compared
 * with a stored fixture, while the overview is cut out of the captured output and checked line by
 * line against the print-zone layout. Repeated runs must give the same file and the same output
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run/dialogue.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TestEnv;

// Looks in the testdata directory beside this source file and reads in binary mode, so that line
// ends reach the comparison unchanged. A file that cannot be opened records a failure and the
// function still returns, with an empty string.
std::string fixture(const std::string& name) {
  std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "testdata" / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Only text closed by a line feed counts as a line: "a\nb" gives just "a". The overview body ends
// with a line feed, so nothing of it is lost.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string b(int n) { return std::string(n, ' '); }

TEST(DisplayParameters, ParameterFileByteForByte) {
  TestEnv t;
  // The old contents must be replaced; a run that appended to them would fail the comparison.
  t.dir.write("publisher_para.txt", "left over from an earlier run, much longer than this\r\n");
  set_display_parameters(t.ctx);
  EXPECT_EQ(t.dir.read("publisher_para.txt"), fixture("publisher_para.txt"));
}

TEST(DisplayParameters, OverviewShowsThirtyFourRowsInPrintZones) {
  TestEnv t;
  set_display_parameters(t.ctx);
  const std::string heading = "\n====== OVERVIEW/SELECT PARAMETERS ======\n\n";
  // These two checks must stop the test on failure, since the cutting below relies on both the
  // heading and the clear mark being there.
  ASSERT_TRUE(t.console.out.starts_with(heading));
  ASSERT_TRUE(t.console.out.ends_with("\n<CLEAR>"));
  std::string body = t.console.out.substr(heading.size());
  body.resize(body.size() - std::string("<CLEAR>").size());
  std::vector<std::string> lines = split_lines(body);

  const std::string mark = "   ";
  // Row number in the first zone, text from column 15, description from 29
  // or 43, mark at the next zone; a description that runs past column 56
  // leaves no zone on the line, so the mark goes on a line of its own.
  std::vector<std::string> expected_start = {
      " 1" + b(12) + "====== CODE PAGE ======" + b(5) + " " + b(13) + mark,
      " 2" + b(12) + "Windows-1250" + b(2) +
          "Central Europe languages: Albanian, Croatian, Czech, Hungarian, Polish, Romanian, "
          "Serbian (Latin), Slovak, Slovenian",
      mark,
  };
  ASSERT_GE(lines.size(), expected_start.size());
  for (std::size_t i = 0; i < expected_start.size(); ++i) EXPECT_EQ(lines[i], expected_start[i]);

  auto has_line = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has_line(" 5" + b(12) + "Windows-1253" + b(2) + "Greek" + b(9) + mark));
  EXPECT_TRUE(has_line(" 12" + b(11) + "Windows-65001" + b(1) + "Unicode" + b(7) + mark));
  EXPECT_TRUE(has_line(" 13" + b(11) + "====== FONT COLOR ======" + b(4) + " " + b(13) + mark));
  EXPECT_TRUE(has_line(" 14" + b(11) + "black" + b(9) + " " + b(13) + mark));
  EXPECT_TRUE(has_line(" 31" + b(11) + "200%" + b(10) + " " + b(13) + mark));
  // A text that ends just before a zone start gets a whole zone of blanks.
  EXPECT_TRUE(has_line(" 32" + b(11) + "====== FIND WORD MENU ======" + b(14) + " "));
  EXPECT_EQ(lines.back(), " 34" + b(11) + "no" + b(12) + " " + b(13) + mark);

  // Every row once, in order: 34 rows, six of them with no zone left for
  // the mark on their line.
  std::vector<std::string> numbered;
  // The marks pushed to a line of their own are left out here. They belong to rows 2, 3, 4, 6 and
  // 9, whose descriptions are too long, and to row 32, which makes 34 + 6 = 40 lines.
  for (const std::string& line : lines) {
    if (line != mark) numbered.push_back(line);
  }
  ASSERT_EQ(numbered.size(), 34u);
  EXPECT_EQ(lines.size(), 40u);
  for (std::size_t i = 0; i < numbered.size(); ++i) {
    std::string number = " " + std::to_string(i + 1);
    // The number and its blanks fill the 14 columns of the first zone: " 9" is followed by 12
    // blanks, " 10" by 11.
    EXPECT_EQ(numbered[i].substr(0, 14), number + b(14 - static_cast<int>(number.size())));
  }
  EXPECT_EQ(numbered[32].substr(14, 4), "yes ");
}

TEST(DisplayParameters, DisplayValuesAreFixed) {
  TestEnv t;
  // Each field starts with a value other than the expected one, so a missing assignment would
  // show.
  t.ctx.code_page = "x";
  t.ctx.font_color = "y";
  t.ctx.font_size = "z";
  t.ctx.find_word = false;
  set_display_parameters(t.ctx);
  EXPECT_EQ(t.ctx.code_page, "UTF-8");
  EXPECT_EQ(t.ctx.font_color, "red");
  EXPECT_EQ(t.ctx.font_size, "140%");
  EXPECT_TRUE(t.ctx.find_word);
}

TEST(DisplayParameters, SameFileAndOverviewEveryRun) {
  TestEnv first;
  set_display_parameters(first.ctx);
  TestEnv second;
  set_display_parameters(second.ctx);
  // The second call finds the file of the first and must neither add to it nor number its rows
  // differently.
  set_display_parameters(second.ctx);
  EXPECT_EQ(second.dir.read("publisher_para.txt"), first.dir.read("publisher_para.txt"));
  EXPECT_EQ(second.console.out, first.console.out + first.console.out);
}

}  // namespace
}  // namespace docbase
