// Lines of the generated pages, each made of pieces as the page layouts
// list them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "run/text_files.h"

namespace docbase::reference {

// The pieces one after another.
inline std::string pieces(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// Each text as a line of its own.
inline void write_lines(TextWriter& page, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) page.write_line(line);
}

}  // namespace docbase::reference
