// The search page s_G.htm of a page group: the group's pages reduced to
// their indexed words, one search line per page line, each with its links
// and web searches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "index/word_index.h"
#include "platform/random.h"
#include "run/context.h"
#include "run/identity.h"

namespace docbase {

// From the group's occurrences in position order. The web searches are
// restricted to the identity's destination address and target site; the
// queries of long lines are drawn from random, one sequence that runs on
// across all the search pages of a run.
void write_search_page(RunContext& ctx, const RunIdentity& identity, const WordIndex& index,
                       std::int64_t group, RecordStream<Occurrence>& occurrences,
                       RandomGenerator& random);

// The query of a line of more than 28 words: up to 28 words drawn from the
// word list (each word followed by a blank), each drawn word with the blank
// before it, duplicates dropped. length_before_last is the list's length
// without its last word. Advances random by 28 draws.
std::string select_query_words(std::string_view word_list, std::int64_t length_before_last,
                               RandomGenerator& random);

}  // namespace docbase
