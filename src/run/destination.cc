// The destination prompt: an optional second web address that search links
// are restricted to.
#include <optional>
#include <string>

#include "run/dialogue.h"
#include "run/text_files.h"

namespace docbase {

std::string first_field(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  std::size_t end;
  if (pos < line.size() && line[pos] == '"') {
    ++pos;
    end = line.find_first_of("\"\r\n", pos);
  } else {
    end = line.find_first_of(",\r\n", pos);
  }
  if (end == std::string_view::npos) end = line.size();
  std::string_view field = line.substr(pos, end - pos);
  if (field.size() > kFieldMax) field = field.substr(0, kFieldMax);
  return std::string(field);
}

void ask_destination_address(RunContext& ctx) {
  Screen& screen = ctx.screen;
  screen.line();
  screen.rule(23);
  screen.line();
  screen.line("The program enables targeted search.");
  screen.line("Google search phrases will be targeted to a specific web address.");
  screen.line(
      "If the destination web address is not specified, Google search will run all over the "
      "web.");
  screen.line();
  screen.text("web address for destination search (example: www.example.org) = ? ");
  // The console moves to a new line after reading (a terminal echoes the
  // line end, and the console writes it itself for other input).
  std::optional<std::string> typed = ctx.env.console.read_line();
  ctx.destination_address = first_field(typed.value_or(std::string()));
}

}  // namespace docbase
