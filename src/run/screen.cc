/*
 * Writes console text while counting the bytes since the last line end, a count that zone_item
 * turns into padding. Text written to the console directly is not counted and puts the zones out
 * of line.
 */
#include "run/screen.h"

#include <string>

namespace docbase {

namespace {
constexpr std::int64_t kZoneWidth = 14;
}

void Screen::text(std::string_view text) {
  console_.write(text);
  const auto newline = text.rfind('\n');
  if (newline == std::string_view::npos) {
    column_ += static_cast<std::int64_t>(text.size());
  } else {
    column_ = static_cast<std::int64_t>(text.size() - newline - 1);
  }
}

void Screen::line(std::string_view text) {
  this->text(text);
  this->text("\n");
}

// A negative n gives an empty line; cast unchecked, it would become a huge length.
void Screen::rule(int n, char c) { line(std::string(static_cast<std::size_t>(n > 0 ? n : 0), c)); }

void Screen::zone_item(std::string_view item) {
  text(item);
  // The cursor stands at column_ + 1; the next zone is the first zone start
  // strictly after it.
  const std::int64_t cursor = column_ + 1;
  std::int64_t zone = 1 + kZoneWidth;
  while (zone <= cursor) zone += kZoneWidth;
  // At width 80 the limit is 66: after 60 bytes the next zone is 71, so the line ends.
  if (zone > console_.width() - kZoneWidth) {
    line();
  } else {
    text(std::string(static_cast<std::size_t>(zone - cursor), ' '));
  }
}

void Screen::clear() {
  console_.clear();
  column_ = 0;
}

}  // namespace docbase
