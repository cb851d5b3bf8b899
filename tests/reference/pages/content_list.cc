/*
 * Writes files_list.htm in a single pass through one open writer, so the order of the calls is the
 * order of the lines on the page.
 */
#include "reference/pages/content_list.h"

#include "reference/pages/page_pieces.h"
#include "run/text_files.h"

namespace docbase::reference {

void write_content_list(RunContext& ctx) {
  TextWriter list(ctx.fs, "files_list.htm");
  write_page_head(ctx, list, "<title>index of key words</title>");
  write_intro_lines(list);
  write_maker_lines(ctx, list);
  list.write_line("<br><br>");
  write_date_time_lines(ctx, list);
  list.write_line("<br>");
  {
    TextReader pages(ctx.fs, "group_page_all_sort.txt");
    while (!pages.at_end()) {
      const std::string page = pages.read_line();
      // The page name serves unchanged as link target, id and visible text, and an empty list
      // leaves just the frame.
      list.write_line("<a href=\"" + page + "\"><span id = \"" + page + "\" >" + page +
                      "</span></a><br>");
    }
  }
  list.write_line("<br><br>");
  list.write_line("</body>");
  list.write_line("</html>");
  list.close();
}

}  // namespace docbase::reference
