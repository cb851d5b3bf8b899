// Cutting one page line into words: the line filters that decide whether a
// line is indexed at all, its tag ranges, and the scan that takes the pieces
// between free blanks, tags and the line ends.
//
// A line of any length is read in pieces (run/line_pieces.h): a first pass
// gathers what the filters look at (LineLook), a second scans the words
// (WordScanner). Neither holds more of the line than a piece and the bytes
// of one word. The functions on a whole line below do the same on a line
// given as one piece.
//
// Positions are 1-based byte positions, as the annotation stage finds each
// word again by its line and column.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "run/line_pieces.h"
#include "run/records.h"
#include "run/strings.h"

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

// The tag ranges of a line as its pieces come. A range starts at a "<"
// outside any range, or at the line's start when a tag was left open on
// the line before, and ends at the first ">" from its start on, or at the
// line's last position.
class TagRangeWalker {
 public:
  explicit TagRangeWalker(bool continues_tag);
  // The next piece, starting at position start; last: it ends the line.
  // When met is given, it receives the ranges that lie in the piece wholly
  // or in part, in order; a range that goes on past the piece ends at
  // kBeyond there.
  void walk(std::string_view piece, std::int64_t start, bool last, std::vector<TagRange>* met);
  // The ranges begun so far, the first one's start, and whether the last
  // is still open.
  std::int64_t count() const { return count_; }
  std::int64_t first_start() const { return first_start_; }
  bool inside() const { return inside_; }

  static constexpr std::int64_t kBeyond = INT64_MAX;

 private:
  bool inside_;
  std::int64_t start_;  // of the open range
  std::int64_t count_;
  std::int64_t first_start_;
};

// What the line filters look at in a line, gathered from its pieces.
class LineLook {
 public:
  // continues_tag: the line starts inside a tag left open (ScanState).
  explicit LineLook(bool continues_tag);
  // The next piece as read and lower-cased, starting at position start.
  void look(std::string_view piece, std::string_view lowered, std::int64_t start);
  // After the last piece: applies the line filters (script blocks, style
  // blocks, link numbers, look-at lines, tag ranges). False for a rejected
  // line. Updates the block flags and tag_open as the filters say.
  bool accept(ScanState& state) const;
  // The first "href=" of the lowered line; 0 when there is none.
  std::int64_t href() const { return href_.position(); }

 private:
  FirstMatch script_{"script"}, end_script_{"/script"};
  TagNameMatch script_tag_{"script"}, end_script_tag_{"/script"};
  FirstMatch style_attribute_{"style="};
  FirstMatch style_{"style"}, end_style_{"/style"};
  TagNameMatch style_tag_{"style"}, end_style_tag_{"/style"};
  FirstMatch href_{"href="}, href_blank_{"href ="}, look_at_{"look_at:"};
  // The numbers read from the second byte after the quote that follows the
  // equals sign.
  NumberReader href_number_, href_blank_number_;
  bool href_number_read_ = false, href_blank_number_read_ = false;
  TagRangeWalker ranges_;
};

// One word taken from a line.
struct WordPiece {
  std::int64_t position = 0;  // scan position at which it was taken
  std::int64_t column = 0;    // its first byte, after quote handling
  std::string word;
};

// Words longer than this are dropped: record fields are read back cut at
// this length, so such a word could not travel through the later lists.
inline constexpr std::size_t kLongestWord = kFieldMax;

// The word scan of an accepted line, piece by piece: the pieces of at least
// 3 bytes, in order, after quote handling.
class WordScanner {
 public:
  // continues_tag: the line started inside a tag; href: the first "href="
  // of the lowered line (LineLook); length: the line's length.
  WordScanner(bool continues_tag, std::int64_t href, std::int64_t length);
  // The line's next piece (they come in order from its start). Each word
  // is handed over as it is taken. False once the rest of the line is
  // given up (a link's text, see case D), so that no piece need follow.
  bool scan(std::string_view piece, const std::function<void(const WordPiece&)>& take_word);

 private:
  void take(std::string_view piece, std::int64_t piece_start, std::int64_t start,
            std::int64_t length, std::int64_t p,
            const std::function<void(const WordPiece&)>& take_word);

  TagRangeWalker ranges_;
  std::vector<TagRange> met_;
  std::int64_t href_;
  std::int64_t length_;
  std::int64_t scanned_ = 0;  // the positions scanned so far
  std::int64_t tag_start_ = 0, tag_end_ = 0, cur_blank_ = 0, prev_blank_ = 0;
  // A word is the run of bytes after the last free blank or range. Of a run
  // that began in an earlier piece, its first bytes are kept, as many as a
  // word with its quotes may have.
  std::int64_t run_start_ = 1;
  std::string run_;
  std::string joined_;
  bool given_up_ = false;
  WordPiece word_;
};

// True when keyword counts as a tag name on line s, searched in t (s itself,
// or lower(s) for a case-insensitive test): the first "<" of s comes before
// the first keyword of t, and only blanks lie between the keyword and the
// nearest "<" before it.
bool keyword_is_tag(std::string_view s, std::string_view t, std::string_view keyword);

// The filters on a whole line s, whose lower-cased form is lowered. Returns
// false for a rejected line; otherwise fills ranges.
bool accept_line(std::string_view s, std::string_view lowered, ScanState& state,
                 std::vector<TagRange>* ranges);

// The word scan of a whole accepted line, with the ranges accept_line gave.
void scan_words(std::string_view s, std::string_view lowered, const std::vector<TagRange>& ranges,
                std::vector<WordPiece>* words);
// The same pieces, each handed over as it is taken.
void scan_words(std::string_view s, std::string_view lowered, const std::vector<TagRange>& ranges,
                const std::function<void(const WordPiece&)>& take_word);

}  // namespace docbase
