/*
 * Byte-string helpers that count positions from 1, and conversions between numbers and text.
 * Positions out of range give 0 or an empty string, not an error. Case changes touch ASCII letters
 * only, and trimming removes spaces but not tabs. Text becomes a number through NumberReader,
 * which collects sign, digits and exponent byte by byte and leaves the rounding to strtod in
 * value().
 */
#include "run/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace docbase {

std::int64_t find(std::int64_t start, std::string_view s, std::string_view pattern) {
  const auto length = static_cast<std::int64_t>(s.size());
  if (s.empty() || pattern.empty() || start < 1 || start > length) return 0;
  // The search works from 0 and the result from 1: find(3, "abcb", "b") starts at offset 2, hits
  // offset 3 and gives 4. That leaves 0 free to mean not found.
  const auto at = s.find(pattern, static_cast<std::size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

std::string mid(std::string_view s, std::int64_t start, std::int64_t length) {
  const auto size = static_cast<std::int64_t>(s.size());
  if (s.empty() || start < 1 || start > size || length == 0) return {};
  const auto from = static_cast<std::size_t>(start - 1);
  // A negative length means up to the end: mid("abcdef", 3, -1) is "cdef". A length past the end
  // is cut by substr.
  if (length < 0) return std::string(s.substr(from));
  return std::string(s.substr(from, static_cast<std::size_t>(length)));
}

std::string left(std::string_view s, std::int64_t n) {
  if (n <= 0) return {};
  return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

namespace {

std::string_view without_leading_blanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string_view without_trailing_blanks(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

}  // namespace

std::string trim_left(std::string_view s) { return std::string(without_leading_blanks(s)); }

std::string trim_right(std::string_view s) { return std::string(without_trailing_blanks(s)); }

// The result points into the bytes of s, which must outlive it; trim() gives a copy instead.
std::string_view trimmed(std::string_view s) {
  return without_leading_blanks(without_trailing_blanks(s));
}

std::string trim(std::string_view s) { return std::string(trimmed(s)); }

void lower_bytes(const char* from, char* to, std::size_t n) {
  // Eight bytes a step. Of each byte's low seven bits, adding 128 - 'A'
  // turns the top bit on from 'A' up, adding 127 - 'Z' from past 'Z' up:
  // the two differ for the capitals, and the byte's own top bit must be
  // off. That bit, moved to 32, is the case bit.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t bytes;
    // Copying through memcpy allows any alignment. Each block is loaded before it is stored, so
    // from and to may be the same buffer.
    std::memcpy(&bytes, from + i, 8);
    const std::uint64_t low = bytes & ~kTops;
    // With the top bits off no sum carries into the next byte: the largest are 127 + 63 = 190 and
    // 127 + 37 = 164.
    const std::uint64_t from_a = low + kOnes * (128 - 'A');
    const std::uint64_t past_z = low + kOnes * (127 - 'Z');
    // 'A' (65) gives 128 and 102, so only the first has its top bit on and the byte counts as a
    // capital; '[' (91) gives 154 and 128, which cancel out.
    const std::uint64_t capitals = (from_a ^ past_z) & ~bytes & kTops;
    bytes |= capitals >> 2;
    std::memcpy(to + i, &bytes, 8);
  }
  for (; i < n; ++i) {
    const char c = from[i];
    to[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
}

std::string lower(std::string_view s) {
  std::string out(s.size(), '\0');
  lower_bytes(s.data(), out.data(), s.size());
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The result is 0 to 255, never negative. A 0 can mean a position outside s or a zero byte in it.
int byte_at(std::string_view s, std::int64_t pos) {
  if (pos < 1 || pos > static_cast<std::int64_t>(s.size())) return 0;
  return static_cast<unsigned char>(s[static_cast<std::size_t>(pos - 1)]);
}

std::string blanks(std::int64_t n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : ""; }

bool contains(std::string_view s, std::string_view pattern) {
  return s.find(pattern) != std::string_view::npos;
}

std::string to_text(std::int64_t n) { return std::to_string(n); }

// A blank takes the place of the minus sign: 5 gives " 5" and -5 gives "-5".
std::string integer_item(std::int64_t n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

std::string number_to_text(double x) {
  // Whole numbers print without an exponent; the bound keeps the cast within the range of int64
  // and sends infinity on to the code below.
  if (x == std::floor(x) && std::fabs(x) < 1e15) return std::to_string(static_cast<std::int64_t>(x));
  char buffer[64];
  // The shortest of up to 16 significant digits that reads back the same.
  for (int precision = 1; precision <= 16; ++precision) {
    // 0.1 stops at one digit, 1/3 needs all 16. A value that would need 17 keeps its 16-digit
    // text.
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, x);
    if (std::strtod(buffer, nullptr) == x) break;
  }
  std::string text = buffer;
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

namespace {

// Digits past these cannot change a double beyond the mark that some were
// there: a value halfway between two doubles has fewer significant digits.
constexpr std::size_t kKeptDigits = 800;
// Exponents beyond this give infinity or zero all the same.
constexpr std::int64_t kExponentLimit = 1000000000000000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

}  // namespace

// The state lives in members, so a number may be split between calls at any byte. The digits stand
// for 0.digits times ten to the power point_: "-12.50e3" leaves digits 1250, point_ 2 and exponent
// 3, which value() reads as -0.1250e5, or -12500. False means that the number has ended; bytes fed
// after that change nothing.
bool NumberReader::feed(std::string_view bytes) {
  for (const char c : bytes) {
    switch (stage_) {
      case Stage::lead:
        if (c == ' ') continue;
        stage_ = Stage::integer;
        if (c == '+' || c == '-') {
          negative_ = c == '-';
          continue;
        }
        [[fallthrough]];
      case Stage::integer:
        if (is_digit(c)) {
          any_digit_ = true;
          // Neither stored nor counted: 007 leaves digit 7 and point_ 1.
          if (digits_.empty() && c == '0') continue;  // a leading zero
          if (digits_.size() < kKeptDigits) {
            digits_ += c;
          } else {
            dropped_nonzero_ = dropped_nonzero_ || c != '0';
          }
          // Counts digits that were not kept too, so a number of 900 digits keeps its magnitude.
          ++point_;
          continue;
        }
        if (c == '.') {
          stage_ = Stage::fraction;
          continue;
        }
        [[fallthrough]];
      case Stage::fraction:
        if (is_digit(c) && stage_ == Stage::fraction) {
          any_digit_ = true;
          if (digits_.empty() && c == '0') {
            // A zero right after the point only shifts it: 0.05 becomes digit 5 with point_ -1,
            // that is 0.5e-1.
            --point_;
          } else if (digits_.size() < kKeptDigits) {
            digits_ += c;
          } else {
            dropped_nonzero_ = dropped_nonzero_ || c != '0';
          }
          continue;
        }
        // Reached from the integer stage too, so 5e3 needs no point. Before any digit the letter
        // ends the number, and e5 has the value 0.
        stage_ = any_digit_ && is_exponent_letter(c) ? Stage::exponent_mark : Stage::done;
        if (stage_ == Stage::done) return false;
        continue;
      case Stage::exponent_mark:
        if (c == '+' || c == '-') {
          exponent_negative_ = c == '-';
          stage_ = Stage::exponent_sign;
          continue;
        }
        [[fallthrough]];
      case Stage::exponent_sign:
      case Stage::exponent:
        if (!is_digit(c)) {
          stage_ = Stage::done;
          return false;
        }
        stage_ = Stage::exponent;
        exponent_digits_ = true;
        // Capped at each digit, so the product never passes ten times the limit plus 9, which
        // int64 holds with room to spare.
        exponent_ = std::min(kExponentLimit, exponent_ * 10 + (c - '0'));
        continue;
      case Stage::done:
        return false;
    }
  }
  return stage_ != Stage::done;
}

double NumberReader::value() const {
  if (!any_digit_) return 0;
  // Only zeros were read; the sign is kept, so -0 gives a negative zero.
  if (digits_.empty()) return negative_ ? -0.0 : 0.0;
  // An exponent counts only when a digit followed its letter.
  const std::int64_t exponent = !exponent_digits_ ? 0 : exponent_negative_ ? -exponent_ : exponent_;
  std::string text = negative_ ? "-0." : "0.";
  text += digits_;
  // One more digit stands for all the dropped ones: it puts the value just above the kept digits,
  // so that strtod does not take it for an exact tie.
  if (dropped_nonzero_) text += '1';
  text += 'e';
  text += std::to_string(std::clamp(point_ + exponent, -kExponentLimit, kExponentLimit));
  return std::strtod(text.c_str(), nullptr);
}

double text_to_number(std::string_view s) {
  NumberReader reader;
  // The result is not needed: bytes after the number are ignored, so "12abc" gives 12.
  reader.feed(s);
  return reader.value();
}

std::string pad_left(std::int64_t n, int width, char pad) {
  std::string digits = std::to_string(n);
  // A number wider than the field is never cut: 7 in width 3 with pad '0' gives 007, but 1234
  // stays 1234.
  if (static_cast<int>(digits.size()) >= width) return digits;
  return std::string(static_cast<std::size_t>(width) - digits.size(), pad) + digits;
}

}  // namespace docbase
