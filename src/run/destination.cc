// The destination prompt: an optional second web address that search links
// are restricted to.
#include <optional>
#include <string>

#include "run/dialogue.h"
#include "run/records.h"

namespace docbase {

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
