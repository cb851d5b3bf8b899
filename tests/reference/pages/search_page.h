// The search page s_G.htm of a page group: the group's pages reduced to
// their indexed words, one search line per page line, each with its links
// and web searches.
#pragma once

#include <cstdint>

#include "platform/random.h"
#include "run/context.h"
#include "run/identity.h"

namespace docbase::reference {

// From the sorted group occurrence list wrd_12_G.txt; the queries of long
// lines are drawn from random.
void write_search_page(RunContext& ctx, const RunIdentity& identity, std::int64_t group,
                       RandomGenerator& random);

}  // namespace docbase::reference
