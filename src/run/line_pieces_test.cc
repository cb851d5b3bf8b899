/*
 * Runs the two-pass reader and the two piecewise matchers over text cut at many borders, and
 * compares what they give with plain whole-string results. The reader tests go through read_twice,
 * which applies one choice of passes to every line and joins the pieces each pass handed over. The
 * matcher tests cut the text themselves and pass each piece with its 1-based start. Reader and
 * matchers carry state from piece to piece, so every combination of sizes starts with a new
 * object.
 */
#include "run/line_pieces.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TestEnv;

// How a pass left a line, as the test drives it.
enum class Pass { both, look_only, use_only, look_part, use_part, neither };

struct Line {
  std::string looked;
  std::string used;
  std::uint64_t length = 0;
};

// A line may be left half read or untouched here, and next_line() must still land on the start of
// the following one. Each piece is appended before the reader is called again, so the views need
// not outlive that call.
std::vector<Line> read_twice(FileSystem& fs, const std::string& path, std::size_t piece,
                             std::size_t kept, Pass pass) {
  TwoPassReader reader(fs, path, piece, kept);
  std::vector<Line> lines;
  std::string_view part;
  while (reader.next_line()) {
    Line line;
    if (pass == Pass::both || pass == Pass::look_only) {
      while (reader.look(&part)) {
        EXPECT_FALSE(part.empty());
        EXPECT_LE(part.size(), piece);
        line.looked += part;
      }
    }
    // One call at most. An empty line hands over no piece, so the string stays empty, just as
    // substr(0, piece) of the expected line does.
    if (pass == Pass::look_part && reader.look(&part)) line.looked += part;
    line.length = reader.length();
    if (pass == Pass::both || pass == Pass::use_only) {
      while (reader.use(&part)) {
        EXPECT_FALSE(part.empty());
        EXPECT_LE(part.size(), piece);
        line.used += part;
      }
      // Read again because use() finishes the first pass itself: under use_only the length taken
      // above came before the line had been looked at.
      line.length = reader.length();
    }
    if (pass == Pass::use_part && reader.use(&part)) line.used += part;
    lines.push_back(line);
  }
  return lines;
}

// Lines kept in memory and lines read again from the file, in pieces of
// several sizes: both passes give every line whole, whichever passes a
// line got and however far.
TEST(TwoPassReader, BothPassesGiveEveryLineWhole) {
  TestEnv t;
  // With kept 8, the lines of 40, 15 and 9 bytes are too long to keep while the others fit, so
  // kept and reread lines alternate. With kept 1000 every line stays in memory.
  const std::vector<std::string> lines = {"",      "a", "short", std::string(40, 'k'), "",
                                          "mid-length line", std::string(9, 'n'), "z"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  text.pop_back();  // the last line ends in a lone CR
  t.dir.write("l.txt", text);
  for (const std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
    for (const std::size_t kept : {1u, 8u, 1000u}) {
      SCOPED_TRACE(::testing::Message() << "piece " << piece << " kept " << kept);
      for (const Pass pass : {Pass::both, Pass::look_only, Pass::use_only, Pass::look_part,
                              Pass::use_part, Pass::neither}) {
        const std::vector<Line> read = read_twice(*t.fs, "l.txt", piece, kept, pass);
        // Fatal on a mismatch, since the loop below indexes read by the positions of lines.
        ASSERT_EQ(read.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
          if (pass == Pass::both || pass == Pass::look_only) {
            EXPECT_EQ(read[i].looked, lines[i]);
            EXPECT_EQ(read[i].length, lines[i].size());
          }
          if (pass == Pass::both || pass == Pass::use_only) {
            EXPECT_EQ(read[i].used, lines[i]);
          }
          if (pass == Pass::look_part) {
            // Demands more than the size limit: the first piece must be full unless the line ends
            // earlier. With piece 7 the line of 40 bytes gives exactly seven.
            EXPECT_EQ(read[i].looked, lines[i].substr(0, piece));
          }
          if (pass == Pass::use_part) {
            EXPECT_EQ(read[i].used, lines[i].substr(0, piece));
          }
        }
      }
    }
  }
}

TEST(TwoPassReader, AMissingFileHasNoLines) {
  TestEnv t;
  TwoPassReader reader(*t.fs, "missing.txt", 4, 8);
  EXPECT_FALSE(reader.next_line());
}

// Whole-string find against the pieces, for every piece size and for
// patterns placed across every border.
TEST(FirstMatch, FindsThePatternAcrossPieceBorders) {
  // The fixed seed gives the same texts on each run. The five-letter alphabet makes matches and
  // near misses frequent.
  std::mt19937 draw(3);
  const std::string alphabet = "ab<> ";
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = static_cast<int>(draw() % 40);
    for (int i = 0; i < length; ++i) text += alphabet[draw() % alphabet.size()];
    for (const std::string pattern : {"a", "ab", "<a>", "aba b", "<<<<<<<<<<<<<<<<"}) {
      const auto at = text.find(pattern);
      // From find's 0-based index to a 1-based position, with 0 for none: "<a>" in "ab<a>" is
      // found at 2 and expected at 3.
      const std::int64_t expected = at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1;
      for (std::size_t piece = 1; piece <= 9; ++piece) {
        // The matcher keeps only a view of the pattern, so the string must outlive it.
        FirstMatch match(pattern);
        for (std::size_t from = 0; from < text.size(); from += piece) {
          match.look(std::string_view(text).substr(from, piece), static_cast<std::int64_t>(from) + 1);
        }
        // The pieces after a match were handed over too, so a later occurrence must not have moved
        // the position.
        EXPECT_EQ(match.position(), expected) << '"' << text << "\" " << pattern << " " << piece;
      }
    }
  }
}

struct TagCase {
  const char* text;
  std::int64_t position;  // of the name as a tag's name, 0 for none
  bool right_after_lt;
};

TEST(TagNameMatch, TheNameRightAfterALtOrAfterALtAndBlanks) {
  const TagCase cases[] = {
      {"<body>", 2, true},
      {"x <  body", 6, false},
      {"< <body", 4, true},
      {"<bo body", 0, false},   // "bo" stands after the "<"
      {"<b>body", 0, false},    // ">" between
      {"body <body", 7, true},  // not the first occurrence, but the first as a tag's name
      {"<bod<body", 6, true},
      {"<", 0, false},
      {"< ", 0, false},
  };
  for (const TagCase& c : cases) {
    const std::string text = c.text;
    // From single bytes up to the whole text at once, so a border also falls between the "<" and
    // the name, and inside the name.
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
      TagNameMatch match("body");
      for (std::size_t from = 0; from < text.size(); from += piece) {
        match.look(std::string_view(text).substr(from, piece), static_cast<std::int64_t>(from) + 1);
      }
      EXPECT_EQ(match.position(), c.position) << text << " in pieces of " << piece;
      // Without a match the flag has no expected value.
      if (c.position > 0) {
        EXPECT_EQ(match.right_after_lt(), c.right_after_lt) << text;
      }
    }
  }
}

}  // namespace
}  // namespace docbase
