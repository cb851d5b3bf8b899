/*
 * Checks the shared page pieces by writing each into piece.htm and comparing the file with the
 * expected lines, CR LF included. The environment's defaults supply the values expected in the
 * markup, and tests that need others change the context or the clock before writing. The choice of
 * caching is checked by its return value alone, without a page.
 */
#include "pages/page_pieces.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "pages/pages_test_support.h"
#include "support/test_env.h"
#include "workspace/workspace.h"

namespace docbase {
namespace {

using testing::crlf;
using testing::read_lines;
using testing::TestEnv;

// Takes any piece with this exact signature; write_page_head and write_intro_lines have other
// parameters, so their tests open the page themselves. The file stays behind after the call, and
// some tests read it again line by line.
std::string written(TestEnv& t, void (*write)(RunContext&, TextWriter&)) {
  {
    TextWriter page(*t.fs, "piece.htm");
    write(t.ctx, page);
    page.close();
  }
  return t.dir.read("piece.htm");
}

// A document base goes past the system's cache only when its pages, at
// 512 bytes an occurrence, come to more than the system keeps unwritten;
// when the system does not say, never.
TEST(PageCaching, LargeBasesOnlyGoPastTheCache) {
  struct Case {
    std::uint64_t limit;
    std::uint64_t occurrences;
    TextWriter::Caching expected;
  };
  const std::uint64_t gib = std::uint64_t{1} << 30;
  // A limit of 0 wins even over the largest count. The two middle rows stand on either side of the
  // border: exactly 1 GiB of pages is still ordinary, one occurrence more is not. In the last row
  // 1 / 512 is 0, so one occurrence already exceeds it.
  const Case cases[] = {
      {0, UINT64_MAX, TextWriter::Caching::ordinary},
      {gib, 0, TextWriter::Caching::ordinary},
      {gib, gib / 512, TextWriter::Caching::ordinary},
      {gib, gib / 512 + 1, TextWriter::Caching::past_cache},
      {1, 1, TextWriter::Caching::past_cache},
  };
  for (const Case& c : cases) {
    TestEnv t;
    t.ctx.unwritten_data_limit = c.limit;
    EXPECT_EQ(page_caching(t.ctx, c.occurrences), c.expected)
        << c.limit << " bytes kept unwritten, " << c.occurrences << " occurrences";
  }
}

// The title comes seventh of the eleven lines; UTF-8 is the environment's code page.
TEST(PagePieces, HeadAroundTheTitleLine) {
  TestEnv t;
  {
    TextWriter page(*t.fs, "piece.htm");
    write_page_head(t.ctx, page, "<title>x</title>");
    page.close();
  }
  EXPECT_EQ(t.dir.read("piece.htm"),
            crlf({"<html>", "<br>", "<head>", "<br>",
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">",
                  "<br>", "<title>x</title>", "<br>", "</head>", "<br>", "<body>"}));
}

// The advertising page serves as the reference, so the promotion lines cannot drift from it
// unnoticed.
TEST(PagePieces, PromotionLinesAreLines7To22OfTheAdvertisingPage) {
  TestEnv t;
  t.dir.make_dir("htm_in");
  write_advertising_page(t.ctx);
  const auto page = read_lines(*t.fs, "f_promote.htm");
  // Must stop the test on a mismatch: with fewer than 22 lines the iterators below would run past
  // the end.
  ASSERT_EQ(page.size(), 26u);
  const std::vector<std::string> expected(page.begin() + 6, page.begin() + 22);
  // Called for the file it leaves; the returned text is not needed.
  written(t, write_promotion_lines);
  EXPECT_EQ(read_lines(*t.fs, "piece.htm"), expected);
  EXPECT_EQ(expected.back(), "<br> <a href=\"http://www.example.org\">http://www.example.org</a>");
}

// Both pieces go into one page, which also shows that they follow each other with nothing between:
// eight intro lines, then three maker lines.
TEST(PagePieces, IntroAndMakerLines) {
  TestEnv t;
  {
    TextWriter page(*t.fs, "piece.htm");
    write_intro_lines(page);
    write_maker_lines(t.ctx, page);
    page.close();
  }
  EXPECT_EQ(t.dir.read("piece.htm"),
            crlf({"<br>", "QUICK AND EASY INFORMATION SEARCH", "<br>",
                  "We offer users a fast and efficient way to search for information in input "
                  "files, and they can also continue their search with the help of "
                  "program-defined Google search phrases.",
                  "<br>",
                  "Just double-clicking on any word is enough to access the index of all words.",
                  "<br>", "<br>", "Details:", "<br>",
                  "<a href=\"http://www.example.org\">http://www.example.org</a>"}));
}

TEST(PagePieces, DateAndTimeInTwoDigitFieldsAndAFourDigitYear) {
  TestEnv t;  // 2026-12-16 09:05:07
  EXPECT_EQ(written(t, write_date_time_lines),
            crlf({"Date (mm-dd-yy) = 12-16-2026<br>", "Time (h:m:s)    = 09:05:07<br>"}));
  // The fields run from year to second. A three-digit year shows the padding to 0987, and
  // one-digit month and day become 01 and 02.
  t.clock.time = LocalTime{987, 1, 2, 23, 59, 0};
  EXPECT_EQ(written(t, write_date_time_lines),
            crlf({"Date (mm-dd-yy) = 01-02-0987<br>", "Time (h:m:s)    = 23:59:00<br>"}));
}

// Relies on the environment's defaults: red, 140% and find_word on.
TEST(HighlightScript, ElevenLinesWithTheRunsDisplayValues) {
  TestEnv t;
  EXPECT_EQ(written(t, write_highlight_script),
            crlf({"<script language=\"javascript\">",
                  "if (history.length > 0)",
                  "{",
                  "document.writeln(\"<style type=\\\"text/css\\\">\");",
                  "document.writeln(self.location.hash + \" { color: red } \");",
                  "document.writeln(self.location.hash + \" { font-size: 140% } \");",
                  "document.writeln(self.location.hash + \" { font-weight: bold } \");",
                  "document.writeln(self.location.hash + \" { display: inline } \");",
                  "document.writeln(\"</style>\");",
                  "}",
                  "</script>"}));
}

TEST(HighlightScript, WithoutFindWordTenLinesAndNoDisplayRule) {
  TestEnv t;
  t.ctx.find_word = false;
  t.ctx.font_color = "navy";
  t.ctx.font_size = "7pt";
  // The text is searched for the rules and their line ends, while the file it came from gives the
  // line count.
  const std::string script = written(t, write_highlight_script);
  EXPECT_EQ(read_lines(*t.fs, "piece.htm").size(), 10u);
  // Looks for the bare word, so a display rule in any form would fail here.
  EXPECT_EQ(script.find("display"), std::string::npos);
  EXPECT_NE(script.find("\" { color: navy } \");\r\n"), std::string::npos);
  EXPECT_NE(script.find("\" { font-size: 7pt } \");\r\n"), std::string::npos);
}

}  // namespace
}  // namespace docbase
