// The three kinds of key prompt and the unattended marker.
//
// A prompt that ends the program throws ProgramExit; main() turns it into the
// exit status. Without the dialogue (RunContext::dialogue false) a prompt
// reads no key: a confirmation goes on, a stop ends at once.
#pragma once

#include <string_view>

#include "run/context.h"

namespace docbase {

// Prints the two menu lines and polls until "1" (returns) or "2" (ends the
// program, status 0). In a directory whose path holds the unattended marker
// the prompt answers itself "1". Input that has run out ends it with status 1.
void confirmation_prompt(RunContext& ctx, std::string_view first_line,
                         std::string_view second_line);

// "<1> = continue and end": only "1" ends the program, with status 1 (every
// stop prompt follows a failure).
[[noreturn]] void stop_prompt(RunContext& ctx);

// "<...> any key to continue and end": any key ends the program with the
// given status.
[[noreturn]] void any_key_stop(RunContext& ctx, int exit_status);

// True when a line of key.select.txt, written by "cd > key.select.txt",
// holds both marker strings in any letter case.
bool unattended_marker_present(RunContext& ctx);

}  // namespace docbase
