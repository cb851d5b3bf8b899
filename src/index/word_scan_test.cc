#include "index/word_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "run/strings.h"

namespace docbase {
namespace {

// A line's outcome: "-" when rejected, else its words as "column:word".
std::vector<std::string> scan_lines(const std::vector<std::string>& lines, ScanState& state) {
  std::vector<std::string> out;
  std::vector<TagRange> ranges;
  std::vector<WordPiece> words;
  for (const std::string& line : lines) {
    const std::string lowered = lower(line);
    if (!accept_line(line, lowered, state, &ranges)) {
      out.push_back("-");
      continue;
    }
    scan_words(line, lowered, ranges, &words);
    std::string text;
    for (const WordPiece& w : words) text += (text.empty() ? "" : " ") + to_text(w.column) + ":" + w.word;
    out.push_back(text);
  }
  return out;
}

std::vector<std::string> scan_lines(const std::vector<std::string>& lines) {
  ScanState state;
  return scan_lines(lines, state);
}

struct LineCase {
  const char* name;
  std::string line;
  std::string words;  // "-" for a rejected line
};

TEST(WordScanTest, PiecesOfOneLine) {
  const LineCase cases[] = {
      {"words after a tag", "<br>Hello world", "5:Hello 11:world"},
      {"whole line, no blank or tag", "Hello", "1:Hello"},
      {"run at line start ending at a tag", "Hello<b>world", "9:world"},
      {"run ending at a later tag", "<br>one two<i>three</i>", "5:one 9:two 15:three"},
      {"blanks inside a tag are no delimiters", "<a class=x>the link</a> tail",
       "12:the 16:link 25:tail"},
      {"two-letter words dropped", "ab cd efg", "7:efg"},
      {"three bytes with UTF-8", "\xc3\xa4" "b ab", "1:\xc3\xa4" "b"},
      {"quoted word", "<br>say \"hello\" now", "5:say 10:hello 17:now"},
      {"inner quotes become apostrophes", "<br>don\"t \"it\"s\"", "5:don't 12:it's"},
      {"pieces short after quote handling", "<br>\" ab\"", ""},
      {"tab is an ordinary byte", "<br>one\ttwo", "5:one\ttwo"},
      {"lone < at the line end", "<br>abc def<", "5:abc"},
      {"link text after href abandons the rest",
       "Before words <a href=\"x.htm\">Link</a> after", "1:Before 8:words"},
      {"words before a link stay, none after", "<br>one <a href=\"p.htm\">two</a> three",
       "5:one"},
      {"link number 2000 is accepted", "<br>word <a href=\"#2000\">x</a>", "5:word"},
      {"link number 2001 rejects the line", "<br>word <a href=\"#2001\">x</a>", "-"},
      {"link number after href blank-equals", "<br>word <a href =\"#2001\">x</a>", "-"},
      {"link number read as a number with exponent", "<a href=\"x1e4\">y</a>", "-"},
      {"look_at before a link", "look_at: <a href=\"p.htm\">x</a>", "-"},
      {"look_at without a link", "<br>look_at: here", "5:look_at: 14:here"},
      {"line that only opens a tag", "<div class=x", "-"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = scan_lines({c.line});
    EXPECT_EQ(result[0], c.words);
  }
}

TEST(WordScanTest, ScriptBlocksAreSkippedInSmallLettersOnly) {
  EXPECT_EQ(scan_lines({"<br>one", "<script>", "var abc", "</script>", "<br>two"}),
            (std::vector<std::string>{"5:one", "-", "-", "-", "5:two"}));
  // A "<" with blanks before the tag name opens the block as well.
  EXPECT_EQ(scan_lines({"<  script src=x>", "var abc", "< /script>", "<br>two"}),
            (std::vector<std::string>{"-", "-", "-", "5:two"}));
  // Opened and closed on one line.
  EXPECT_EQ(scan_lines({"<script>x()</script>", "<br>two"}),
            (std::vector<std::string>{"-", "5:two"}));
  // Capital letters open nothing: the lines are scanned.
  EXPECT_EQ(scan_lines({"<SCRIPT>", "var abc", "</SCRIPT>"}),
            (std::vector<std::string>{"", "1:var 5:abc", ""}));
  // A keyword not directly after the "<" is no tag name.
  EXPECT_EQ(scan_lines({"<b>script</b> text"}), (std::vector<std::string>{"4:script 15:text"}));
}

TEST(WordScanTest, StyleBlocksInAnyCaseUnlessAStyleAttribute) {
  EXPECT_EQ(scan_lines({"<STYLE>", "p { color: red }", "</Style>", "<br>after"}),
            (std::vector<std::string>{"-", "-", "-", "5:after"}));
  EXPECT_EQ(scan_lines({"<p style=\"x\"><style>", "body text"}),
            (std::vector<std::string>{"", "1:body 6:text"}));
  // A style block opened in a script block is never seen.
  EXPECT_EQ(scan_lines({"<script>", "<style>", "</script>", "<br>after"}),
            (std::vector<std::string>{"-", "-", "-", "5:after"}));
}

TEST(WordScanTest, TagOpenAtLineEndRunsOnToTheNextLine) {
  ScanState state;
  EXPECT_EQ(scan_lines({"words before <a", "href=x>after text"}, state),
            (std::vector<std::string>{"1:words 7:before", "8:after 14:text"}));
  EXPECT_FALSE(state.tag_open);
  // A line that is only an open tag is rejected, and the next line starts
  // inside it; a following line without ">" is rejected too.
  EXPECT_EQ(scan_lines({"<div class=x", "still inside", "id=y>Hello there"}, state),
            (std::vector<std::string>{"-", "-", "6:Hello 12:there"}));
}

TEST(WordScanTest, KeywordTagTest) {
  EXPECT_TRUE(keyword_is_tag("<script>", "<script>", "script"));
  EXPECT_TRUE(keyword_is_tag("x <   script", "x <   script", "script"));
  EXPECT_FALSE(keyword_is_tag("script <b>", "script <b>", "script"));   // "<" after it
  EXPECT_FALSE(keyword_is_tag("</script>", "</script>", "script"));     // "/" between
  EXPECT_FALSE(keyword_is_tag("<b> script", "<b> script", "script"));   // ">" between
  EXPECT_FALSE(keyword_is_tag("no tag", "no tag", "script"));
}

TEST(WordScanTest, WordsOverTheFieldLimitAreDropped) {
  const std::string longest(kLongestWord, 'x');
  auto result = scan_lines({"<br>" + longest + " abc"});
  EXPECT_EQ(result[0], "5:" + longest + " " + to_text(6 + kLongestWord) + ":abc");
  result = scan_lines({"<br>" + longest + "y abc"});
  EXPECT_EQ(result[0], to_text(7 + kLongestWord) + ":abc");
  // Quotes removed first: 4096 bytes between quotes is kept.
  result = scan_lines({"\"" + longest + "\""});
  EXPECT_EQ(result[0], "2:" + longest);
}

// A line's outcome when it comes in pieces of the given size: "-" when
// rejected, else its words as "position@column:word".
std::vector<std::string> scan_in_pieces(const std::vector<std::string>& lines, std::size_t size,
                                        ScanState& state) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    const bool continues_tag = state.tag_open;
    LineLook look(continues_tag);
    for (std::size_t from = 0; from < line.size(); from += size) {
      const std::string piece = line.substr(from, size);
      look.look(piece, lower(piece), static_cast<std::int64_t>(from) + 1);
    }
    if (!look.accept(state)) {
      out.push_back("-");
      continue;
    }
    std::string text;
    WordScanner scanner(continues_tag, look.href(), static_cast<std::int64_t>(line.size()));
    const auto take = [&text](const WordPiece& w) {
      text += " " + to_text(w.position) + "@" + to_text(w.column) + ":" + w.word;
    };
    for (std::size_t from = 0; from < line.size(); from += size) {
      if (!scanner.scan(std::string_view(line).substr(from, size), take)) break;
    }
    out.push_back(text);
  }
  return out;
}

// Pages of random lines made of the bytes the filters and the scan look
// at: whatever the size of the pieces, every line is accepted or rejected
// as a whole line is, gives the same words at the same positions, and
// leaves the same state to the next line.
TEST(WordScanTest, PiecesOfAnySizeGiveWhatTheWholeLineGives) {
  std::mt19937 draw(5);
  const std::vector<std::string> bits = {
      "<", ">", " ", " ", "\"", "ab", "xyz", "script", "/script", "STYLE", "/style", "style=",
      "href=\"#2001", "href =\"#x", "HREF=\"..1e3", "look_at:", "<br>", "12", "\t",
      std::string(kLongestWord - 2, 'w'), std::string(kLongestWord + 1, 'v')};
  for (int page = 0; page < 200; ++page) {
    std::vector<std::string> lines;
    for (int l = static_cast<int>(draw() % 6); l >= 0; --l) {
      std::string line;
      for (int b = static_cast<int>(draw() % 12); b > 0; --b) line += bits[draw() % bits.size()];
      lines.push_back(line);
    }
    ScanState whole_state;
    std::vector<std::string> whole;
    std::vector<TagRange> ranges;
    std::vector<WordPiece> words;
    for (const std::string& line : lines) {
      const std::string lowered = lower(line);
      if (!accept_line(line, lowered, whole_state, &ranges)) {
        whole.push_back("-");
        continue;
      }
      scan_words(line, lowered, ranges, &words);
      std::string text;
      for (const WordPiece& w : words) {
        text += " " + to_text(w.position) + "@" + to_text(w.column) + ":" + w.word;
      }
      whole.push_back(text);
    }
    for (const std::size_t size : {1u, 2u, 3u, 5u, 8u, 4097u}) {
      ScanState state;
      EXPECT_EQ(scan_in_pieces(lines, size, state), whole) << "pieces of " << size;
      EXPECT_EQ(state.tag_open, whole_state.tag_open);
      EXPECT_EQ(state.blocks.script_open, whole_state.blocks.script_open);
      EXPECT_EQ(state.blocks.style_open, whole_state.blocks.style_open);
    }
  }
}

TEST(WordScanTest, ScanPositionIsWhereTheWordWasTaken) {
  std::vector<TagRange> ranges;
  std::vector<WordPiece> words;
  ScanState state;
  const std::string line = "<br>one two";
  ASSERT_TRUE(accept_line(line, line, state, &ranges));
  scan_words(line, line, ranges, &words);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].position, 8);   // the blank after "one"
  EXPECT_EQ(words[1].position, 11);  // the line's last position
}

}  // namespace
}  // namespace docbase
