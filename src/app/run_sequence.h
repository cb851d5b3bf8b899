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

// Runs the given stages on a fresh context for the invoked path and turns
// the way they end into the exit status, as run_program does.
int run_with_exit_status(Env& env, const BuildSettings& settings,
                         const std::string& invoked_path, void (*stages)(RunContext&));

// The stages in their order, on an existing context (ends by ProgramExit).
[[noreturn]] void run_stages(RunContext& ctx);

// The stages before the word index: the dialogue and the workspace, which
// leave the numbered pages in the working directory.
void prepare_pages(RunContext& ctx);

}  // namespace docbase
