// Publication: the document base is copied into an emptied htm_out, every
// working file and folder is removed, and the results screen ends the run.
#include "reference/publish/publish.h"

#include <string>

#include "run/prompts.h"
#include "run/strings.h"
#include "run/text_files.h"
#include "workspace/workspace.h"

namespace docbase::reference {

namespace {

constexpr const char* kNull = "out_null.list";

// Only the numbered pages: a source page that happens to be named page_x.htm
// lies in the working directory too, but is no page of the document base.
void publish_numbered_pages(RunContext& ctx) {
  TextReader listing(ctx.fs, "dir_02.txt");
  while (!listing.at_end()) {
    std::string name = trim(lower(listing.read_line()));
    if (contains(name, ".htm") && is_numbered_page_name(name)) {
      ctx.shell.copy(name, "htm_out\\", Redirect::to(kNull));
    }
  }
}

// The group pages by their exact names, so that a working page whose name
// merely begins with i_ or s_ stays out.
void publish_group_pages(RunContext& ctx, std::string_view prefix) {
  for (std::int64_t group = 1; group <= ctx.group_count; ++group) {
    ctx.shell.copy(std::string(prefix) + to_text(group) + ".htm", "htm_out\\",
                   Redirect::to(kNull));
  }
}

void remove_working_folder(RunContext& ctx, const std::string& folder) {
  ctx.shell.dir_bare_recursive(folder + "\\*.*", Redirect::to("dir_01.txt"));
  delete_listed_files(ctx, "dir_01.txt", "");
  ctx.shell.rd(folder);
}

void show_results(RunContext& ctx) {
  Screen& screen = ctx.screen;
  screen.line();
  screen.line("============ INDEXING RESULTS ===========");
  screen.line();
  screen.line("Indexing is done.");
  screen.line();
  screen.line("view subfolder: \\htm_out");
  screen.line("view files: page*.htm, index*.htm, i_*.htm, s_*.htm");
  screen.line("You can access the index of all words by double-clicking on any word.");
  screen.line("details: " + ctx.info_address);
  screen.line();
}

}  // namespace

void publish_and_clean(RunContext& ctx) {
  ctx.screen.line("processed 90%");

  if (!folder_listed(ctx, "dir_01.txt", "htm_out")) {
    ctx.shell.md("htm_out", Redirect::to(kNull));
  }
  ctx.shell.dir("", Redirect::to_both("htm_out\\f_01.txt", kNull));
  ctx.shell.del("htm_out\\*.*", Redirect::to(kNull));

  publish_numbered_pages(ctx);
  ctx.shell.copy("files_list.htm", "htm_out\\", Redirect::to(kNull));
  publish_group_pages(ctx, "i_");
  ctx.shell.copy("index.htm", "htm_out\\", Redirect::to(kNull));
  publish_group_pages(ctx, "s_");

  // Everything of these kinds in the working directory belongs to the run.
  ctx.shell.del("*.htm*");
  ctx.shell.del("*.list");
  ctx.shell.dir_bare("*.txt", Redirect::to("dir_01.txt"));
  delete_listed_files(ctx, "dir_01.txt", "");

  for (const char* folder : {"htm_in", "htm_wrk", "txt_wrk", "wrd_24"}) {
    remove_working_folder(ctx, folder);
  }

  ctx.screen.line("processed 100%");
  show_results(ctx);
  any_key_stop(ctx, 0);
}

}  // namespace docbase::reference
