// Console output as the program's screens use it: lines, hyphen rules and
// print zones. Tracks the column so that print zones line up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace docbase {

class Screen {
 public:
  explicit Screen(Console& console) : console_(console) {}

  // The text, then a line end.
  void line(std::string_view text = {});
  // The text without a line end.
  void text(std::string_view text);
  // n hyphens as a line.
  void rule(int n, char c = '-');
  // The text followed by blanks up to the next print zone (zones start every
  // 14 columns: 15, 29, 43, ...); a line end instead when the next zone would
  // start later than 14 columns before the end of the console line.
  void zone_item(std::string_view text);
  void clear();
  Console& console() { return console_; }

 private:
  Console& console_;
  std::int64_t column_ = 0;  // bytes since the last line end
};

}  // namespace docbase
