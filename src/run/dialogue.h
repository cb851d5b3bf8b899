// The start-up dialogue: program identity, the three screens, the tool
// checks, the destination prompt and the display parameters.
#pragma once

#include <string>
#include <string_view>

#include "run/context.h"

namespace docbase {

// Prints the module name and the invoked path, derives program_name
// and target_site, or shows the renaming screen and stops.
void show_program_identity(RunContext& ctx);
// "www.", "http." or "https." target derived from a program name; empty when
// the name holds none of them.
std::string derive_target_site(std::string_view program_name);
// builtin_module_name with its last three bytes replaced by "exe".
std::string derive_program_name(std::string_view module_name);

// The three screens: the terms of use, the font advice, the installation
// notes.
void show_terms_of_use(RunContext& ctx);
void show_font_advice(RunContext& ctx);
void show_installation_notes(RunContext& ctx);

// Checks for cmd, find, findstr and sort; the first failure stops the run.
void check_required_tools(RunContext& ctx);
// Whether the tool checks pass in the working directory as it stands: they
// are tried in memory, with nothing shown, read from the keyboard or
// written to disk.
bool tool_checks_can_pass(FileSystem& fs, Clock& clock, const BuildSettings& settings);

// The invoked path, printed again.
void print_invoked_path(RunContext& ctx);

// Reads destination_address.
void ask_destination_address(RunContext& ctx);
// The address is the first field of the typed line (run/records.h).

// Writes publisher_para.txt, shows the overview, sets the display values
// and clears the screen.
void set_display_parameters(RunContext& ctx);

}  // namespace docbase
