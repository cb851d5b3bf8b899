// The search page s_G.htm of a page group: the group's pages reduced to
// their indexed words, one search line per page line, each with its links
// and web searches.
#pragma once

#include <cstdint>

#include "run/context.h"

namespace docbase::reference {

// From the sorted group occurrence list wrd_12_G.txt.
void write_search_page(RunContext& ctx, std::int64_t group);

}  // namespace docbase::reference
