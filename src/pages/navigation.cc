#include "pages/navigation.h"

#include "pages/page_pieces.h"
#include "run/file_names.h"
#include "run/strings.h"

namespace docbase {

SortedPageList::SortedPageList(const std::vector<std::string>& pages) {
  for (const std::string& page : pages) {
    lines.push_back(lower(page));
    first_line.emplace(lines.back(), lines.size() - 1);
  }
}

PageNeighbours neighbour_lookup(const SortedPageList& list, std::string_view page) {
  PageNeighbours neighbours;
  const auto hit = list.first_line.find(lower(page));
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
                      const Occurrence& occurrence, const GroupPages& group, std::string* scratch) {
  if (!link_group_wanted(ctx, index.spellings[occurrence.spelling])) return;
  const WordIdText id = index.words[occurrence.word].id();
  const std::string number = to_text(occurrence.number);
  const bool later_on_page = occurrence.number < occurrence.last_on_page;
  std::string& s = *scratch;

  s.assign("<span hidden id=\"").append(id).append("\">\r\n(").append(number);
  s.append(")(<a href=\"#").append(id).append("_");
  s.append(later_on_page ? to_text(occurrence.number + 1) : number);
  s.append(later_on_page ? "\">&gt;</a>,\r\n" : "\"></a>\r\n");
  s.append("<a href=\"").append(group.keyword_index).append("#").append(id);
  s.append("\">i</a>,\r\n");
  s.append("<a href=\"").append(group.search).append("#").append(id).append("_");
  s.append(number).append("\">s</a>,\r\n");
  if (occurrence.next_page < 0) {
    s.append("<a href=\"").append(names::kContentList).append("\">c)</a></span>\r\n");
  } else {
    s.append("<a href=\"").append(names::kContentList).append("\">c</a>,\r\n<a href=\"");
    s.append(index.pages[static_cast<std::size_t>(occurrence.next_page)]);
    s.append("#").append(id).append("\">&gt;&gt;)</a></span>\r\n");
  }
  s.append("<span id=\"").append(id).append("_").append(number).append("\"></span>\r\n");
  page.write_text(s);
}

}  // namespace docbase
