// Publication: the document base is copied into an emptied htm_out, every
// working file and folder is removed, and the results screen ends the run.
#include "publish/publish.h"

#include <string>

#include "run/file_names.h"
#include "run/prompts.h"
#include "run/strings.h"
#include "run/text_files.h"
#include "workspace/workspace.h"

namespace docbase {

namespace {

const std::string& kNull = names::kNull;

// Copies a file of the document base into htm_out. Where the system allows
// it, the published file shares the working file's data, which the
// clean-up then lets go: nothing is written twice.
void publish_file(RunContext& ctx, const std::string& name) {
  if (ctx.fs.link_file(name, names::in_folder(names::kOutputFolder, name)) == FsStatus::ok) return;
  ctx.shell.copy(name, names::in_folder(names::kOutputFolder, ""), Redirect::to(kNull));
}

// Only the numbered pages: a source page that happens to be named page_x.htm
// lies in the working directory too, but is no page of the document base.
void publish_numbered_pages(RunContext& ctx) {
  TextReader listing(ctx.fs, names::kPageListing);
  while (!listing.at_end()) {
    std::string name = trim(lower(listing.read_line()));
    if (names::is_numbered_page(name)) publish_file(ctx, name);
  }
}

// The group pages by their exact names, so that a working page whose name
// merely begins with i_ or s_ stays out.
void publish_group_pages(RunContext& ctx, std::string (*page)(std::int64_t group)) {
  for (std::int64_t group = 1; group <= ctx.group_count; ++group) publish_file(ctx, page(group));
}

void remove_working_folder(RunContext& ctx, const std::string& folder) {
  ctx.shell.dir_bare_recursive(names::in_folder(folder, names::kAllFiles),
                               Redirect::to(names::kListing));
  delete_listed_files(ctx, names::kListing, "");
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
  report_progress(ctx, 90);

  if (!folder_listed(ctx, names::kListing, names::kOutputFolder)) {
    ctx.shell.md(names::kOutputFolder, Redirect::to(kNull));
  }
  ctx.shell.dir("", Redirect::to_both(names::emptying_listing(names::kOutputFolder), kNull));
  ctx.shell.del(names::in_folder(names::kOutputFolder, names::kAllFiles), Redirect::to(kNull));

  publish_numbered_pages(ctx);
  publish_file(ctx, names::kContentList);
  publish_group_pages(ctx, names::keyword_index_page);
  publish_file(ctx, names::kHomeIndex);
  publish_group_pages(ctx, names::search_page);

  // Everything of these kinds in the working directory belongs to the run.
  ctx.shell.del(names::kPageLikeFiles);
  ctx.shell.del(names::kListFiles);
  ctx.shell.dir_bare(names::kTextFiles, Redirect::to(names::kListing));
  delete_listed_files(ctx, names::kListing, "");

  for (const std::string& folder : {names::kPageFolder, names::kSourcePageFolder,
                                    names::kTextCopyFolder, names::kRecordFolder}) {
    remove_working_folder(ctx, folder);
  }

  report_progress(ctx, 100);
  show_results(ctx);
  any_key_stop(ctx, 0);
}

}  // namespace docbase
