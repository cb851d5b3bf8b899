// The annotated page writer: word elements, link groups, the highlight
// script and the navigation blocks, written into each page of a group.
#pragma once

#include <cstdint>
#include <string_view>

#include "index/word_index.h"
#include "run/context.h"

namespace docbase {

// The body-line test, on the lowered line: some "<" comes before the first
// "body", and the "<" that decides (the first one from the byte before
// "body" on, else the last one before that byte) stands directly before
// "body" or only blanks lie between them. The highlight script and the top
// navigation block go before a page's first such line.
bool is_body_line(std::string_view line);

// The annotated pages of group g (1-based), from its occurrences in
// position order.
void annotate_group(RunContext& ctx, const WordIndex& index, std::int64_t g,
                    RecordStream<Occurrence>& occurrences);

}  // namespace docbase
