// The reference's run: the program's own dialogue and workspace, then the
// file-based word index and pages, then the program's own publication.
#pragma once

#include "run/context.h"

namespace docbase::reference {

// The stages in their order, on an existing context (ends by ProgramExit).
[[noreturn]] void run_stages(RunContext& ctx);

}  // namespace docbase::reference
