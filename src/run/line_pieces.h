// Lines of any length, read and searched in pieces of bounded size.
//
// A stage that must look at a whole line before it can write it (a test on
// the line, then the line rewritten) takes the line twice: a first pass
// that looks at its pieces, then a second that uses them. A line up to a
// limit is kept in memory between the passes; a longer one is read from
// its file a second time, so that no line is ever held whole.
//
// Positions are 1-based byte positions in the line, as everywhere else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "run/text_files.h"

namespace docbase {

// The most bytes of a line handed over at once, and the longest line kept
// in memory between its two passes.
inline constexpr std::size_t kLinePiece = std::size_t{64} << 10;
inline constexpr std::size_t kKeptLine = std::size_t{1} << 20;

class TwoPassReader {
 public:
  // piece and kept may be made small to drive the pieces in tests.
  TwoPassReader(FileSystem& fs, std::string_view path, std::size_t piece = kLinePiece,
                std::size_t kept = kKeptLine);

  // Moves on to the next line; false at the file's end.
  bool next_line();
  // The first pass: the line's next piece, never empty; false once the
  // whole line has been handed over.
  bool look(std::string_view* piece);
  // The second pass, from the line's start: the next piece, never empty;
  // false at the line's end. Whatever the first pass left is looked at
  // first, unseen.
  bool use(std::string_view* piece);
  // The whole first pass: look(piece, lowered, start) for each piece, with
  // its lower-cased form and the position of its first byte.
  template <typename Look>
  void look_lowered(Look&& look);
  // The line's length in bytes, once the first pass has ended.
  std::uint64_t length() const { return length_; }

 private:
  FileSystem& fs_;
  std::string path_;
  std::size_t piece_size_;
  std::size_t kept_size_;
  TextReader first_;
  // Reads the long lines again; opened at the first of them.
  std::unique_ptr<TextReader> second_;
  std::uint64_t line_start_ = 0;  // the line's first byte in the file
  std::uint64_t length_ = 0;
  std::string kept_;              // the line while it is short enough
  bool looked_ = true;            // the first pass has reached the line's end
  bool long_ = false;             // too long to keep: the second pass reads it again
  std::size_t used_ = 0;          // bytes of kept_ the second pass handed over
  bool used_all_ = true;          // the second pass of a long line has ended
  std::string second_piece_;
  std::string lowered_;
};

// The first occurrence of a short pattern (at most 16 bytes) in a line that
// comes in pieces, also across their borders.
class FirstMatch {
 public:
  explicit FirstMatch(std::string_view pattern) : pattern_(pattern) {}
  // The next piece, which starts at the line's position start.
  void look(std::string_view piece, std::int64_t start);
  // Where the pattern occurs first; 0 when it has not been found.
  std::int64_t position() const { return position_; }

 private:
  std::string_view pattern_;
  std::string tail_;  // the last bytes before the piece, fewer than the pattern's
  std::string joint_;
  std::int64_t position_ = 0;
};

// The first occurrence of a name that stands as a tag's name: the last byte
// before it other than a blank is a "<". The name holds no blank and no
// "<".
class TagNameMatch {
 public:
  explicit TagNameMatch(std::string_view name) : name_(name) {}
  void look(std::string_view piece, std::int64_t start);
  // Where the name occurs first as a tag's name; 0 when it does not.
  std::int64_t position() const { return position_; }
  // Whether the "<" stands right before the name, with no blank between.
  bool right_after_lt() const { return right_after_lt_; }

 private:
  enum class State { searching, after_lt, matching };
  std::string_view name_;
  State state_ = State::searching;
  bool right_after_lt_ = false;
  std::size_t matched_ = 0;
  std::int64_t candidate_ = 0;
  std::int64_t position_ = 0;
};

// Every byte of text lower-cased into out (ASCII letters only, as lower()).
void lower_into(std::string_view text, std::string* out);

template <typename Look>
void TwoPassReader::look_lowered(Look&& look) {
  std::string_view piece;
  std::int64_t start = 1;
  while (this->look(&piece)) {
    lower_into(piece, &lowered_);
    look(piece, std::string_view(lowered_), start);
    start += static_cast<std::int64_t>(piece.size());
  }
}

}  // namespace docbase
