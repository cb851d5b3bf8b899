/*
 * Links a page to its neighbours and each occurrence to its related places. neighbour_lookup finds
 * a page's place in a SortedPageList and takes the names on either side, which
 * write_navigation_block turns into links; write_link_group works from the occurrence's own fields
 * instead.
 */
#include "pages/navigation.h"

#include "pages/page_pieces.h"
#include "run/file_names.h"
#include "run/strings.h"

namespace docbase {

// Lowered names make the lookup ignore case, and neighbours come back lowered too. emplace keeps
// the first place of a repeated name: in a.htm, b.htm, B.htm, b.htm stands at 1.
SortedPageList::SortedPageList(const std::vector<std::string>& pages) {
  for (const std::string& page : pages) {
    lines.push_back(lower(page));
    first_line.emplace(lines.back(), lines.size() - 1);
  }
}

PageNeighbours neighbour_lookup(const SortedPageList& list, std::string_view page) {
  PageNeighbours neighbours;
  const auto hit = list.first_line.find(lower(page));
  // An unknown page gets no neighbours, so its block holds just the break and the content link.
  if (hit == list.first_line.end()) return neighbours;
  const std::size_t at = hit->second;
  if (at > 0) neighbours.before = list.lines[at - 1];
  if (at + 1 < list.lines.size()) neighbours.next = list.lines[at + 1];
  return neighbours;
}

void write_navigation_block(TextWriter& page, const PageNeighbours& neighbours,
                            NavigationVariant variant) {
  page.write_line("<br>");
  if (!neighbours.before.empty()) {
    page.write_line("<a href=\"" + neighbours.before + "\"> Before </a> ");
  }
  if (!neighbours.next.empty()) {
    page.write_line("<a href=\"" + neighbours.next + "\"> Next </a>" +
                    (variant == NavigationVariant::closing ? "" : " "));
  }
  page.write_line(content_link_line());
}

bool link_group_wanted(const RunContext& ctx, std::string_view word) {
  return ctx.find_word && word != "Pages_list";
}

void write_link_group(RunContext& ctx, TextWriter& page, const WordIndex& index,
                      const Occurrence& occurrence, const WordIdText& id,
                      const GroupPages& group) {
  if (!link_group_wanted(ctx, index.spellings[occurrence.spelling])) return;
  const DecimalText number(occurrence.number);
  page.write_pieces("<span hidden id=\"", id, "\">\r\n(", number, ")(<a href=\"#", id, "_");
  // With last_on_page 5, occurrence 3 links on to number 4, while occurrence 5 gets a link to
  // itself with no text.
  if (occurrence.number < occurrence.last_on_page) {
    page.write_pieces(DecimalText(occurrence.number + 1), "\">&gt;</a>,\r\n");
  } else {
    page.write_pieces(number, "\"></a>\r\n");
  }
  page.write_pieces(group.keyword_index_link, id, "\">i</a>,\r\n", group.search_link, id, "_",
                    number, "\">s</a>,\r\n");
  // A negative next_page must be caught before the cast below, which would make it a huge index.
  if (occurrence.next_page < 0) {
    page.write_pieces("<a href=\"", names::kContentList, "\">c)</a></span>\r\n");
  } else {
    page.write_pieces("<a href=\"", names::kContentList, "\">c</a>,\r\n<a href=\"",
                      index.pages[static_cast<std::size_t>(occurrence.next_page)], "#", id,
                      "\">&gt;&gt;)</a></span>\r\n");
  }
  // The target that the previous occurrence's "&gt;" link jumps to; it stays outside the hidden
  // span.
  page.write_pieces("<span id=\"", id, "_", number, "\"></span>\r\n");
}

}  // namespace docbase
