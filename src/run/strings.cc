#include "run/strings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace docbase {

std::int64_t find(std::int64_t start, std::string_view s, std::string_view pattern) {
  const auto length = static_cast<std::int64_t>(s.size());
  if (s.empty() || pattern.empty() || start < 1 || start > length) return 0;
  const auto at = s.find(pattern, static_cast<std::size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

std::string mid(std::string_view s, std::int64_t start, std::int64_t length) {
  const auto size = static_cast<std::int64_t>(s.size());
  if (s.empty() || start < 1 || start > size || length == 0) return {};
  const auto from = static_cast<std::size_t>(start - 1);
  if (length < 0) return std::string(s.substr(from));
  return std::string(s.substr(from, static_cast<std::size_t>(length)));
}

std::string left(std::string_view s, std::int64_t n) {
  if (n <= 0) return {};
  return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::string trim_left(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string trim_right(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string trim(std::string_view s) { return trim_left(trim_right(s)); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

int byte_at(std::string_view s, std::int64_t pos) {
  if (pos < 1 || pos > static_cast<std::int64_t>(s.size())) return 0;
  return static_cast<unsigned char>(s[static_cast<std::size_t>(pos - 1)]);
}

std::string blanks(std::int64_t n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : ""; }

bool contains(std::string_view s, std::string_view pattern) {
  return s.find(pattern) != std::string_view::npos;
}

std::string to_text(std::int64_t n) { return std::to_string(n); }

std::string integer_item(std::int64_t n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

std::string number_to_text(double x) {
  if (x == std::floor(x) && std::fabs(x) < 1e15) return std::to_string(static_cast<std::int64_t>(x));
  char buffer[64];
  // The shortest of up to 16 significant digits that reads back the same.
  for (int precision = 1; precision <= 16; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, x);
    if (std::strtod(buffer, nullptr) == x) break;
  }
  std::string text = buffer;
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

double text_to_number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  const auto is_digit = [&](std::size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; };
  bool digits = false;
  while (is_digit(i)) { number += s[i++]; digits = true; }
  if (i < s.size() && s[i] == '.') {
    number += '.';
    ++i;
    while (is_digit(i)) { number += s[i++]; digits = true; }
  }
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    if (is_digit(j)) {
      while (is_digit(j)) exponent += s[j++];
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

std::string pad_left(std::int64_t n, int width, char pad) {
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) >= width) return digits;
  return std::string(static_cast<std::size_t>(width) - digits.size(), pad) + digits;
}

}  // namespace docbase
