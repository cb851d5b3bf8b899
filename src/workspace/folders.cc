// The working folders: presence tests through listings, the steps that
// empty, remove, create and verify them, and the removal of an earlier
// run's leftovers.
#include <string>
#include <vector>

#include "run/file_names.h"
#include "run/prompts.h"
#include "run/strings.h"
#include "run/text_files.h"
#include "workspace/workspace.h"

namespace docbase {

namespace {

const std::string& kNull = names::kNull;

// A folder counts as present from the first listing line that, lower-cased,
// holds its name anywhere.
bool listing_names(RunContext& ctx, std::string_view listing_file, std::string_view name) {
  TextReader listing(ctx.fs, listing_file);
  while (!listing.at_end()) {
    if (contains(lower(listing.read_line()), name)) return true;
  }
  return false;
}

// A failure stop: a hyphen rule, the message, an empty line, and any key
// ends the run. The rule is as long as the message, unless the screen has
// always drawn it another length.
[[noreturn]] void folder_stop(RunContext& ctx, std::string_view message,
                              int rule_length = 0) {
  ctx.screen.rule(rule_length > 0 ? rule_length : static_cast<int>(message.size()));
  ctx.screen.line(message);
  ctx.screen.line();
  any_key_stop(ctx, 1);
}

std::string_view unusable_reason(FolderState state) {
  switch (state) {
    case FolderState::missing: return "it cannot be created";
    case FolderState::not_a_folder: return "it is not a folder";
    case FolderState::link: return "it is a link";
    case FolderState::denied: return "permission denied";
    case FolderState::usable: break;
  }
  return "";
}

// Empties a folder and removes it; the listing into the folder first makes
// sure the deletion finds something.
void remove_folder(RunContext& ctx, const std::string& folder) {
  ctx.shell.dir("", Redirect::to(names::emptying_listing(folder)));
  ctx.shell.del(names::in_folder(folder, names::kAllFiles), Redirect::to(kNull));
  ctx.shell.rd(folder, Redirect::to(kNull));
}

// The temporary files a killed run left: no listing shows them.
void remove_temporaries(RunContext& ctx) {
  std::vector<LeftOutEntry> hidden;
  if (ctx.fs.list_left_out("", &hidden) != FsStatus::ok) return;
  for (const auto& entry : hidden) {
    if (!entry.is_dir && names::is_temporary_file(entry.name)) ctx.fs.remove_file(entry.name);
  }
}

// Empties a folder that is listed, creates one that is not.
void empty_or_create(RunContext& ctx, const std::string& folder) {
  if (folder_listed(ctx, names::kDirectoryListing, folder)) {
    ctx.shell.del(names::in_folder(folder, names::kAllFiles), Redirect::to(kNull));
  } else {
    ctx.shell.md(folder, Redirect::to(kNull));
  }
}

}  // namespace

void require_usable_folder(RunContext& ctx, std::string_view folder, FolderUse use) {
  const FolderState state = ctx.fs.folder_state(folder, use != FolderUse::read);
  if (state == FolderState::usable) return;
  if (state == FolderState::missing && use != FolderUse::write_existing) return;
  // The name as it stands in the working directory, in its own letter case.
  const auto entry = ctx.fs.stat(folder);
  const std::string name = entry ? entry->name : std::string(folder);
  ctx.env.console.write_error("cannot use folder " + name + ": " +
                              std::string(unusable_reason(state)) + "\n");
  throw ProgramExit{1};
}

bool folder_listed(RunContext& ctx, std::string_view listing_file, std::string_view name) {
  ctx.shell.dir_bare(names::kNoExtension, Redirect::to(std::string(listing_file)));
  return listing_names(ctx, listing_file, name);
}

bool folder_in_full_listing(RunContext& ctx, std::string_view listing_file,
                            std::string_view name) {
  ctx.shell.dir(names::kNoExtension, Redirect::to(std::string(listing_file)));
  return listing_names(ctx, listing_file, name);
}

void delete_listed_files(RunContext& ctx, std::string_view listing_file,
                         std::string_view prefix) {
  TextReader listing(ctx.fs, listing_file);
  while (!listing.at_end()) {
    std::string name = listing.read_line();
    if (name.empty()) continue;
    ctx.fs.remove_file(std::string(prefix) + lower(name));  // failures pass
  }
}

void reset_htm_in(RunContext& ctx) {
  require_usable_folder(ctx, names::kPageFolder, FolderUse::write);
  if (folder_listed(ctx, names::kListing, names::kPageFolder)) {
    remove_folder(ctx, names::kPageFolder);
  }
  ctx.shell.md(names::kPageFolder, Redirect::to(kNull));
  if (!folder_in_full_listing(ctx, names::kDirectoryListing, names::kPageFolder)) {
    folder_stop(ctx, "subfolder htm_in must be created");
  }
  // The listing finds any entry that holds the name, a file among them.
  require_usable_folder(ctx, names::kPageFolder, FolderUse::write_existing);
}

void prepare_work_folders(RunContext& ctx) {
  require_usable_folder(ctx, names::kTextCopyFolder, FolderUse::write);
  require_usable_folder(ctx, names::kSourcePageFolder, FolderUse::write);
  empty_or_create(ctx, names::kTextCopyFolder);
  empty_or_create(ctx, names::kSourcePageFolder);
  if (!folder_listed(ctx, names::kDirectoryListing, names::kTextCopyFolder)) {
    // This rule has always been six hyphens shorter than its message.
    folder_stop(ctx, "Subfolder txt_wrk must be created.", 28);
  }
  require_usable_folder(ctx, names::kTextCopyFolder, FolderUse::write_existing);
  // Without htm_wrk no source page could be written.
  require_usable_folder(ctx, names::kSourcePageFolder, FolderUse::write_existing);
}

void remove_leftovers(RunContext& ctx) {
  for (const std::string& pattern : {names::kPageLikeFiles, names::kListFiles, names::kTextFiles}) {
    ctx.shell.dir_bare(pattern, Redirect::to(names::kListing));
    delete_listed_files(ctx, names::kListing, "");
  }
  remove_temporaries(ctx);
  ctx.shell.dir_bare(names::in_folder(names::kOutputFolder, names::kAllFiles),
                     Redirect::to(names::kListing));
  delete_listed_files(ctx, names::kListing, names::in_folder(names::kOutputFolder, ""));
  if (folder_listed(ctx, names::kListing, names::kOutputFolder)) {
    remove_folder(ctx, names::kOutputFolder);
  }
}

void create_output_folders(RunContext& ctx) {
  require_usable_folder(ctx, names::kPageFolder, FolderUse::write);
  require_usable_folder(ctx, names::kOutputFolder, FolderUse::write);
  ctx.shell.md(names::kPageFolder, Redirect::to(kNull));
  ctx.shell.md(names::kOutputFolder, Redirect::to(kNull));
  // htm_in was verified when it was reset.
  if (!folder_in_full_listing(ctx, names::kDirectoryListing, names::kOutputFolder)) {
    folder_stop(ctx, "subfolders htm_in, htm_out must be created");
  }
  require_usable_folder(ctx, names::kPageFolder, FolderUse::write_existing);
  require_usable_folder(ctx, names::kOutputFolder, FolderUse::write_existing);
}

}  // namespace docbase
