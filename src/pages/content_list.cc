/*
 * Writes the page that links to every page of the given list, one line each and in the order
 * given; a page's name serves unchanged as link target, id and shown text.
 */
#include "pages/content_list.h"

#include "pages/page_pieces.h"
#include "run/file_names.h"
#include "run/text_files.h"

namespace docbase {

void write_content_list(RunContext& ctx, const std::vector<std::string>& sorted_page_list) {
  TextWriter list(ctx.fs, names::kContentList);
  write_index_top(ctx, list);
  list.write_line("<br>");
  for (const std::string& page : sorted_page_list) {
    list.write_line("<a href=\"" + page + "\"><span id = \"" + page + "\" >" + page +
                    "</span></a><br>");
  }
  list.write_line("<br><br>");
  list.write_line("</body>");
  list.write_line("</html>");
  list.close();
}

}  // namespace docbase
