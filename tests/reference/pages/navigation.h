// The navigation blocks and hidden link groups of the annotated pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "run/context.h"
#include "run/text_files.h"

namespace docbase::reference {

enum class NavigationVariant {
  top,        // before the body line
  closing,    // before "</body>" when another page of the group follows
  group_end,  // before "</body>" of the group's last page
};

struct PageNeighbours {
  std::string before;  // lowered page name, or empty
  std::string next;
};

// group_page_all_sort.txt, read once and lowered, for the neighbour lookups
// of a whole group pass.
struct SortedPageList {
  std::vector<std::string> lines;
  std::unordered_map<std::string, std::size_t> first_line;  // line -> index
};
SortedPageList read_sorted_page_list(FileSystem& fs);

// The lines before and after the first line equal to the lowered page name;
// both empty when the page is not listed.
PageNeighbours neighbour_lookup(const SortedPageList& list, std::string_view page);

void write_navigation_block(TextWriter& page, const PageNeighbours& neighbours,
                            NavigationVariant variant);

// One record of a group record file.
struct GroupRecord {
  std::string page;
  std::string line;
  std::string column;
  std::string word;
  std::string word_id;
  std::string occurrence;
  std::string next_page;
};

// False with find_word off and for the word "Pages_list": such a word
// element gets no link group and no anchor.
bool link_group_wanted(const RunContext& ctx, const GroupRecord& record);

// The hidden span after a word element, and the occurrence's anchor;
// nothing with find_word off or for the word "Pages_list". last_on_page is
// last_occurrence_on_page for the record's word on the current page.
void write_link_group(RunContext& ctx, TextWriter& page, const GroupRecord& record,
                      std::int64_t group, std::int64_t last_on_page);

}  // namespace docbase::reference
