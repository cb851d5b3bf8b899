// The start-up every executable of the program shares around its run: the
// standard descriptors, the memory budget setting, the lock on the working
// directory, the console, and the exit status.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/env.h"
#include "run/context.h"

namespace docbase {

// A run in the working directory, given its environment, its settings and
// the path the program was invoked by; returns the exit status.
using RunInDirectory = int (*)(Env& env, const BuildSettings& settings,
                               const std::string& invoked_path);

// Applies what the environment sets for one run: DOCBASE_MEMORY_BUDGET
// overrides the build's budget, down to budget_floor bytes, and
// DOCBASE_JOBS the number of threads (unset, one per core). Returns the
// line that refuses a value that cannot serve; nothing when all serve.
std::optional<std::string> apply_environment(BuildSettings& settings, std::size_t budget_floor);

// Starts run in the current directory and returns the exit status for
// main. DOCBASE_MEMORY_BUDGET overrides the build's budget, down to
// budget_floor bytes.
int run_from_main(int argc, char** argv, std::size_t budget_floor, RunInDirectory run);

}  // namespace docbase
