// The navigation blocks and hidden link groups of the annotated pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/word_index.h"
#include "pages/page_pieces.h"
#include "run/context.h"
#include "run/text_files.h"

namespace docbase {

enum class NavigationVariant {
  top,        // before the body line
  closing,    // before "</body>" when another page of the group follows
  group_end,  // before "</body>" of the group's last page
};

struct PageNeighbours {
  std::string before;  // lowered page name, or empty
  std::string next;
};

// The sorted page list, lowered, for the neighbour lookups.
struct SortedPageList {
  explicit SortedPageList(const std::vector<std::string>& pages);
  std::vector<std::string> lines;
  std::unordered_map<std::string, std::size_t> first_line;  // line -> index
};

// The lines before and after the first line equal to the lowered page name;
// both empty when the page is not listed.
PageNeighbours neighbour_lookup(const SortedPageList& list, std::string_view page);

void write_navigation_block(TextWriter& page, const PageNeighbours& neighbours,
                            NavigationVariant variant);

// False with find_word off and for the word "Pages_list": such a word
// element gets no link group and no anchor.
bool link_group_wanted(const RunContext& ctx, std::string_view word);

// The hidden span after a word element, and the occurrence's anchor;
// nothing with find_word off or for the word "Pages_list". id is the
// occurrence's word id, as the word element wrote it.
void write_link_group(RunContext& ctx, TextWriter& page, const WordIndex& index,
                      const Occurrence& occurrence, const WordIdText& id,
                      const GroupPages& group);

}  // namespace docbase
