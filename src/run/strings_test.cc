#include "run/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace docbase {
namespace {

TEST(StringOperations, FindAndMidFollowOneBasedPositions) {
  EXPECT_EQ(find(1, "abcabc", "bc"), 2);
  EXPECT_EQ(find(3, "abcabc", "bc"), 5);
  EXPECT_EQ(find(1, "abc", ""), 0);
  EXPECT_EQ(find(1, "", "a"), 0);
  EXPECT_EQ(find(4, "abc", "c"), 0);
  EXPECT_EQ(find(0, "abc", "a"), 0);
  EXPECT_EQ(find(1, "ABC", "b"), 0);

  EXPECT_EQ(mid("abc", 2, -1), "bc");
  EXPECT_EQ(mid("abc", 4, -1), "");
  EXPECT_EQ(mid("abc", 0, 2), "");
  EXPECT_EQ(mid("abc", 2, 0), "");
  EXPECT_EQ(mid("abc", 2, 99), "bc");
  EXPECT_EQ(left("abc", 2), "ab");
  EXPECT_EQ(left("abc", -1), "");
  EXPECT_EQ(byte_at("a\xC3", 2), 0xC3);
  EXPECT_EQ(byte_at("a", 2), 0);
}

TEST(StringOperations, TrimAndCaseTouchOnlyBlanksAndAsciiLetters) {
  EXPECT_EQ(trim("  a b \t "), "a b \t");
  EXPECT_EQ(trim_left("  a "), "a ");
  EXPECT_EQ(trim_right("  a "), "  a");
  // U+00C4 (two bytes) keeps its bytes; only ASCII letters change.
  EXPECT_EQ(lower("A\xC3\x84Z"), "a\xC3\x84z");
  EXPECT_EQ(upper("a\xC3\xA4z"), "A\xC3\xA4Z");
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(blanks(-1), "");
}

// Every length around the loads' sizes, with texts that differ in one byte
// at each place, and texts that are one byte apart in length. Each text
// fills a heap block of its own size, so that the sanitizer build sees a
// load past its end.
TEST(StringOperations, SameTextComparesEveryByte) {
  const auto text = [](const std::vector<char>& bytes) {
    return std::string_view(bytes.data(), bytes.size());
  };
  for (std::size_t n = 0; n <= 20; ++n) {
    const std::vector<char> a(n, 'a');
    const std::vector<char> longer(n + 1, 'a');
    EXPECT_TRUE(same_text(text(a), text(std::vector<char>(n, 'a')))) << n;
    EXPECT_FALSE(same_text(text(a), text(longer))) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::vector<char> b = a;
      b[at] = 'b';
      EXPECT_FALSE(same_text(text(a), text(b))) << n << " at " << at;
    }
  }
}

// Every line end at every place of texts up to 20 bytes, among bytes that
// differ from CR and LF in one bit or in the top bit only; each text fills
// a heap block of its own size.
TEST(StringOperations, FindLineEndStopsAtTheFirstCrOrLf) {
  const char others[] = {'a', '\x0c', '\x0e', '\x8d', '\x8a', '\x09', '\x0b', '\xff', '\0'};
  for (std::size_t n = 0; n <= 20; ++n) {
    std::vector<char> text(n);
    for (std::size_t i = 0; i < n; ++i) text[i] = others[i % sizeof others];
    EXPECT_EQ(find_line_end(text.data(), text.data() + n), text.data() + n) << n;
    for (const char line_end : {'\r', '\n'}) {
      for (std::size_t at = 0; at < n; ++at) {
        std::vector<char> with = text;
        with[at] = line_end;
        if (at + 2 < n) with[at + 2] = line_end == '\r' ? '\n' : '\r';
        EXPECT_EQ(find_line_end(with.data(), with.data() + n) - with.data(),
                  static_cast<std::ptrdiff_t>(at))
            << n << " at " << at;
      }
    }
  }
}

// Every length up to 40, each byte different, from a heap block of the
// piece's own size into one with a guard byte on either side.
TEST(StringOperations, CopyPieceCopiesEveryByteAndNoMore) {
  for (std::size_t n = 0; n <= 40; ++n) {
    std::vector<char> piece(n);
    for (std::size_t i = 0; i < n; ++i) piece[i] = static_cast<char>('a' + i);
    std::vector<char> to(n + 2, '#');
    copy_piece(to.data() + 1, std::string_view(piece.data(), n));
    const std::string expected = "#" + std::string(piece.begin(), piece.end()) + "#";
    EXPECT_EQ(std::string(to.begin(), to.end()), expected) << n;
  }
}

// Every byte value, in the eight-byte steps and in the bytes after them.
TEST(StringOperations, LowerChangesTheCapitalsOnly) {
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    const char lowered = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    for (const std::size_t n : {1, 8, 11}) {
      std::string text(n, 'Q');
      text[n - 1] = c;
      text[0] = c;
      std::string expected(n, 'q');
      expected[n - 1] = lowered;
      expected[0] = lowered;
      EXPECT_EQ(lower(text), expected) << value << " in " << n;
    }
  }
}

TEST(NumberForms, DecimalTextAgreesWithToString) {
  for (const std::uint64_t n :
       {0ull, 7ull, 9ull, 10ull, 42ull, 99ull, 100ull, 101ull, 999ull, 1000ull, 10203ull,
        99999999ull, 100000000ull, 1234567890123ull, 18446744073709551615ull}) {
    EXPECT_EQ(std::string_view(DecimalText(n)), std::to_string(n));
  }
  EXPECT_EQ(std::string_view(DecimalText(0, 8)), "00000000");
  EXPECT_EQ(std::string_view(DecimalText(4021, 8)), "00004021");
  EXPECT_EQ(std::string_view(DecimalText(12345678, 8)), "12345678");
  EXPECT_EQ(std::string_view(DecimalText(123456789, 8)), "123456789");
  EXPECT_EQ(std::string_view(DecimalText(7, 20)), "00000000000000000007");
}

TEST(NumberForms, IntegerAndFloatingPointText) {
  EXPECT_EQ(integer_item(12), " 12");
  EXPECT_EQ(integer_item(-3), "-3");
  EXPECT_EQ(integer_item(0), " 0");
  EXPECT_EQ(to_text(-3), "-3");
  EXPECT_EQ(number_to_text(2.0), "2");
  EXPECT_EQ(number_to_text(0.5), "0.5");
  EXPECT_EQ(number_to_text(1.0 / 3), "0.3333333333333333");
  EXPECT_EQ(pad_left(7, 10), "         7");
  EXPECT_EQ(pad_left(1234567, 6), "1234567");
  EXPECT_EQ(pad_left(5, 8, '0'), "00000005");
}

TEST(NumberForms, TextToNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {" 12", 12},      {"x", 0},       {"", 0},          {"-4.5abc", -4.5},
      {"1e4", 10000},   {"1D2", 100},   {"1d2", 100},     {"x1e4", 0},
      {".5", 0.5},      {"2000\"", 2000}, {"2001>", 2001}, {"+7", 7},
      {"3e", 3},        {"  -", 0},     {"\t5", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(text_to_number(c.text), c.value) << c.text;
}

// Numbers of any length, read whole and in pieces, give the double that
// reading all their digits gives: the digits past those kept change the
// value only through the mark that some were there.
TEST(NumberForms, LongNumbersReadExactlyAndInPieces) {
  const std::string zeros(3000, '0');
  const std::string nines(1000, '9');
  const std::vector<std::string> texts = {
      zeros + "2001",                         // leading zeros
      "2000." + zeros + "1",                  // just above 2000, rounds to 2000
      "2000.0000000000005",                   // above 2000 by a double's step
      "0." + zeros + "1e3005",                // fraction zeros, then a large exponent
      "1" + zeros + "e-2999",                 // many digits, a large negative exponent
      nines + "." + nines,                    // past the digits kept
      "9007199254740993" + zeros + "e-3000",  // halfway between two doubles, exactly
      "9007199254740993" + zeros + "1e-3001", // just above halfway
      "1e99999999999999999999",               // overflows
      "-1e-99999999999999999999",             // underflows
      "-0" + zeros,
      "  +12.5d2x",
      "3e+",
  };
  for (const std::string& text : texts) {
    std::string c_text = text;  // the C library knows no "d" exponent
    for (char& c : c_text) {
      if (c == 'd') c = 'e';
    }
    const double expected = std::strtod(c_text.c_str(), nullptr);
    EXPECT_EQ(text_to_number(text), expected) << text.substr(0, 40);
    for (const std::size_t piece : {1u, 3u, 64u}) {
      NumberReader reader;
      for (std::size_t from = 0; from < text.size(); from += piece) {
        if (!reader.feed(std::string_view(text).substr(from, piece))) break;
      }
      EXPECT_EQ(reader.value(), expected) << text.substr(0, 40) << " in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace docbase
