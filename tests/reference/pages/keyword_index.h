// The key-word index page i_G.htm of a page group: one entry per word and
// page, in word-id order.
#pragma once

#include <cstdint>

#include "pages/keyword_index.h"
#include "run/context.h"
#include "run/identity.h"
#include "run/text_files.h"

namespace docbase::reference {

// The entries of wrd_14_G.txt: all but the last in the full form (with the
// search-page, home-index and web-search lines, each counted for the
// promotion block), the last in the short form.
void write_keyword_entries(RunContext& ctx, const RunIdentity& identity, TextWriter& page,
                           std::int64_t group, PromotionCount& promotion);

}  // namespace docbase::reference
