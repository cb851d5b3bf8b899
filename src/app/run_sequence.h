// The single driver: one pass through the stages, from the dialogue to the
// finished document base.
#pragma once

#include <string>

#include "platform/env.h"
#include "run/context.h"

namespace docbase {

// Runs the whole sequence and returns the exit status: 0 for a finished run
// or the user's "2", 1 for every failure stop.
int run_program(Env& env, const BuildSettings& settings, const std::string& invoked_path);

}  // namespace docbase
