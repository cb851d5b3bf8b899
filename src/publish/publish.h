// Publication into htm_out, clean-up of the working files and folders, and
// the results screen.
#pragma once

#include <cstdint>

#include "run/context.h"

namespace docbase {

// "processed 90%" and "processed 100%"; ends the program after any key. The
// key-word index and search pages of groups 1 to group_count are published.
[[noreturn]] void publish_and_clean(RunContext& ctx, std::int64_t group_count);

}  // namespace docbase
