// Publication into htm_out, clean-up of the working files and folders, and
// the results screen.
#pragma once

#include "run/context.h"

namespace docbase::reference {

// "processed 90%" and "processed 100%"; ends the program after any key.
[[noreturn]] void publish_and_clean(RunContext& ctx);

}  // namespace docbase::reference
