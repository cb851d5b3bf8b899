// The content list files_list.htm: one link per page that holds indexed
// words, in the order of the sorted page list.
#pragma once

#include "run/context.h"

namespace docbase::reference {

// Writes files_list.htm whole (again in every group pass).
void write_content_list(RunContext& ctx);

}  // namespace docbase::reference
