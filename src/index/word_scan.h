// Cutting one page line into words: the line filters that decide whether a
// line is indexed at all, its tag ranges, and the scan that takes the pieces
// between free blanks, tags and the line ends.
//
// Positions are 1-based byte positions, as the annotation stage finds each
// word again by its line and column.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace docbase {

// A "<" and the first ">" after it (or the line's last position when the
// tag is left open at the line end).
struct TagRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// Script and style blocks, reset at each page start.
struct BlockFlags {
  bool script_open = false;
  bool script_closed = false;
  bool style_open = false;
  bool style_closed = false;
};

// What the scan carries from line to line.
struct ScanState {
  BlockFlags blocks;   // per page
  bool tag_open = false;  // across pages: a tag left open at a line end
};

// True when keyword counts as a tag name on line s, searched in t (s itself,
// or lower(s) for a case-insensitive test): the first "<" of s comes before
// the first keyword of t, and only blanks lie between the keyword and the
// nearest "<" before it.
bool keyword_is_tag(std::string_view s, std::string_view t, std::string_view keyword);

// Applies the line filters (script blocks, style blocks, link numbers,
// look-at lines, tag ranges) to line s, whose lower-cased form is lowered.
// Returns false for a rejected line; otherwise fills ranges. Updates the
// block flags and tag_open as the filters say.
bool accept_line(std::string_view s, std::string_view lowered, ScanState& state,
                 std::vector<TagRange>* ranges);

// One word taken from a line.
struct WordPiece {
  std::int64_t position = 0;  // scan position at which it was taken
  std::int64_t column = 0;    // its first byte, after quote handling
  std::string word;
};

// Words longer than this are dropped: record fields are read back cut at
// this length, so such a word could not travel through the later lists.
inline constexpr std::size_t kLongestWord = 4096;

// The word scan of an accepted line: the pieces of at least 3 bytes, in
// order, after quote handling.
void scan_words(std::string_view s, std::string_view lowered, const std::vector<TagRange>& ranges,
                std::vector<WordPiece>* words);
// The same pieces, each handed over as it is taken (a long line's words
// need not be held at once).
void scan_words(std::string_view s, std::string_view lowered, const std::vector<TagRange>& ranges,
                const std::function<void(const WordPiece&)>& take_word);

}  // namespace docbase
