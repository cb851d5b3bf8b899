// The annotated page writer: word elements, link groups, the highlight
// script and the navigation blocks, written into each page of a group.
#pragma once

#include <cstdint>
#include <string_view>

#include "index/word_index.h"
#include "pages/navigation.h"
#include "run/context.h"
#include "run/line_pieces.h"

namespace docbase {

// The body-line test, on the lowered line: some "<" comes before the first
// "body", and the "<" that decides (the first one from the byte before
// "body" on, else the last one before that byte) stands directly before
// "body" or only blanks lie between them. The highlight script and the top
// navigation block go before a page's first such line.
//
// In other words: the first "body" stands right after a "<", or after a
// "<" and blanks with no "<" anywhere after it.
class BodyLineLook {
 public:
  // The next piece of the lowered line, starting at position start.
  void look(std::string_view lowered, std::int64_t start);
  bool body_line() const;

 private:
  FirstMatch body_{"body"};
  TagNameMatch body_tag_{"body"};
  std::int64_t last_lt_ = 0;  // the last "<" so far
};

// The same test on a whole line (as read; it is lowered here).
bool is_body_line(std::string_view line);

// The annotated pages of group g (1-based), from its occurrences in
// position order; page_list is the index's sorted page list.
void annotate_group(RunContext& ctx, const WordIndex& index, std::int64_t g,
                    RecordStream<Occurrence>& occurrences, const SortedPageList& page_list);

}  // namespace docbase
