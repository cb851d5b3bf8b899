// String operations and number forms shared by every stage.
//
// Strings are byte strings: UTF-8 passes through unchanged and every
// position, length and count is in bytes. Positions are 1-based; 0 means
// "not found".
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace docbase {

// Position of the first occurrence of pattern in s at or after start; 0 when
// s or pattern is empty, start is below 1 or beyond s, or there is none.
std::int64_t find(std::int64_t start, std::string_view s, std::string_view pattern);
// Bytes of s from start on, at most length of them (the whole rest when
// length is negative); empty when start is outside s or length is 0.
std::string mid(std::string_view s, std::int64_t start, std::int64_t length = -1);
// The first n bytes of s.
std::string left(std::string_view s, std::int64_t n);
// Blanks (byte 32 only; tabs stay) removed at both ends, the start, the end.
std::string trim(std::string_view s);
// The same as a view into s.
std::string_view trimmed(std::string_view s);
std::string trim_left(std::string_view s);
std::string trim_right(std::string_view s);
// ASCII letters only; every other byte unchanged.
std::string lower(std::string_view s);
// The same, n bytes from from to to.
void lower_bytes(const char* from, char* to, std::size_t n);
std::string upper(std::string_view s);
// The byte value at pos, 0 when pos is outside s.
int byte_at(std::string_view s, std::int64_t pos);
std::string blanks(std::int64_t n);
bool contains(std::string_view s, std::string_view pattern);

// Whether n bytes at x and y agree, read as the first and the last Word
// of them: n lies between one Word's size and two.
template <typename Word>
bool same_ends(const char* x, const char* y, std::size_t n) {
  Word x0, x1, y0, y1;
  std::memcpy(&x0, x, sizeof(Word));
  std::memcpy(&y0, y, sizeof(Word));
  std::memcpy(&x1, x + n - sizeof(Word), sizeof(Word));
  std::memcpy(&y1, y + n - sizeof(Word), sizeof(Word));
  return ((x0 ^ y0) | (x1 ^ y1)) == 0;
}

// Whether two texts are equal; short ones, as most words are, compared by
// two loads that may overlap but never leave the texts, without a call.
inline bool same_text(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16) return same_ends<std::uint64_t>(a.data(), b.data(), n);
  if (n >= 4 && n < 8) return same_ends<std::uint32_t>(a.data(), b.data(), n);
  return a == b;
}

// Copies n bytes, read as the first and the last Word of them: n lies
// between one Word's size and two.
template <typename Word>
void copy_ends(char* to, const char* from, std::size_t n) {
  Word head, tail;
  std::memcpy(&head, from, sizeof(Word));
  std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &head, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &tail, sizeof(Word));
}

// Copies piece to to. Most pieces are a few bytes: copied without a call,
// by two loads that may overlap, or byte by byte below four.
inline void copy_piece(char* to, std::string_view piece) {
  const char* from = piece.data();
  const std::size_t n = piece.size();
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    copy_ends<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    copy_ends<std::uint32_t>(to, from, n);
  } else if (n > 0) {
    // One to three bytes: the first, the middle and the last, some of
    // them the same.
    const char first = from[0], middle = from[n / 2], last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  }
}

// The pieces' bytes in all; a piece is anything a string_view is made of.
template <typename... Pieces>
std::size_t pieces_size(const Pieces&... pieces) {
  return (std::string_view(pieces).size() + ...);
}

// Copies the pieces one after another from to on, and returns their end.
// Piece by piece rather than in a loop, so that the copy of a quoted text
// is made for its length.
template <typename... Pieces>
char* put_pieces(char* to, const Pieces&... pieces) {
  ((copy_piece(to, std::string_view(pieces)), to += std::string_view(pieces).size()), ...);
  return to;
}

// The first byte equal to a or to b from p on, or end when there is none.
// Eight bytes a step: a byte equal to a or b turns its top bit on in the
// test.
inline const char* find_either(const char* p, const char* end, char a, char b) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  const std::uint64_t as = kOnes * static_cast<unsigned char>(a);
  const std::uint64_t bs = kOnes * static_cast<unsigned char>(b);
  while (end - p >= 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    const std::uint64_t x = bytes ^ as;
    const std::uint64_t y = bytes ^ bs;
    if ((((x - kOnes) & ~x) | ((y - kOnes) & ~y)) & kTops) break;
    p += 8;
  }
  while (p < end && *p != a && *p != b) ++p;
  return p;
}

// The first CR or LF from p on, or end when there is none.
inline const char* find_line_end(const char* p, const char* end) {
  return find_either(p, end, '\r', '\n');
}

// Integer as text: digits, a leading minus for negatives.
std::string to_text(std::int64_t n);
// A count as text, kept on the stack: for numbers written by the million,
// where a string each would cost more than the writing.
class DecimalText {
 public:
  // With zeros before it up to least_digits digits (at most 20).
  explicit DecimalText(std::uint64_t n, std::size_t least_digits = 1) {
    std::memset(text_ + sizeof text_ - least_digits, '0', least_digits);
    // Two digits a step.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324"
        "25262728293031323334353637383940414243444546474849"
        "50515253545556575859606162636465666768697071727374"
        "75767778798081828384858687888990919293949596979899";
    char* at = text_ + sizeof text_;
    while (n >= 100) {
      at -= 2;
      std::memcpy(at, kPairs + 2 * (n % 100), 2);
      n /= 100;
    }
    if (n >= 10) {
      at -= 2;
      std::memcpy(at, kPairs + 2 * n, 2);
    } else {
      *--at = static_cast<char>('0' + n);
    }
    const auto first = std::min<std::ptrdiff_t>(at - text_, sizeof text_ - least_digits);
    start_ = static_cast<std::uint8_t>(first);
  }
  operator std::string_view() const { return {text_ + start_, sizeof text_ - start_}; }

 private:
  char text_[20];
  std::uint8_t start_;
};
// Integer as a line item: a blank before a non-negative number, a minus sign
// before a negative one.
std::string integer_item(std::int64_t n);
// Floating-point number as text: up to 16 significant digits, shortest form.
std::string number_to_text(double x);
// Text to number: leading blanks skipped, optional sign, digits, fraction and
// exponent (E, e, D or d); 0 when the text does not start with a number.
double text_to_number(std::string_view s);

// The same reading of a text that comes in pieces. Of a long number it
// keeps the digits that can change the value and a mark for the rest.
class NumberReader {
 public:
  // The next bytes of the text; false once the number has ended, so that
  // no further byte matters.
  bool feed(std::string_view bytes);
  double value() const;

 private:
  enum class Stage { lead, integer, fraction, exponent_mark, exponent_sign, exponent, done };
  Stage stage_ = Stage::lead;
  bool negative_ = false;
  bool any_digit_ = false;
  std::string digits_;        // the significant digits kept, leading zeros left out
  bool dropped_nonzero_ = false;  // a nonzero digit past the kept ones
  std::int64_t point_ = 0;    // value = 0.digits_ times ten to the point_
  bool exponent_negative_ = false;
  bool exponent_digits_ = false;  // a digit followed the exponent's letter
  std::int64_t exponent_ = 0;
};
// n right-aligned in width bytes, padded on the left with blanks (or zeros);
// a longer number is written as its digits alone.
std::string pad_left(std::int64_t n, int width, char pad = ' ');

}  // namespace docbase
