// Working folders, source pages, the advertising page and the page list:
// the stages that turn txt_in into the numbered pages.
#pragma once

#include <string_view>

#include "run/context.h"

namespace docbase {

// Folder presence test: lists the extension-less entries with the given
// listing command's output file and looks for name in a lower-cased line.
bool folder_listed(RunContext& ctx, std::string_view listing_file, std::string_view name);
// The same test over the full listing "dir *. > listing_file", whose header,
// dates and folder marks take part in the search.
bool folder_in_full_listing(RunContext& ctx, std::string_view listing_file,
                            std::string_view name);

// What the run does with a folder: reads it, or writes in it when it is
// there, or writes in it and needs it there.
enum class FolderUse { read, write, write_existing };

// Stops the run at once, with exit status 1 and one line on standard error
// naming the folder and why, when the folder cannot serve: a file in its
// place, a link (wherever it points), no permission; and, for
// write_existing, when it is missing.
void require_usable_folder(RunContext& ctx, std::string_view folder, FolderUse use);

// Deletes, one at a time, every file a listing names, each name lower-cased
// and put after prefix ("htm_out\\" or ""); names that cannot be deleted
// are passed over in silence.
void delete_listed_files(RunContext& ctx, std::string_view listing_file,
                         std::string_view prefix);

// Empties htm_out, lists txt_in, names on standard error every
// input text the listing leaves out, stops when no ".txt" is listed.
void discover_input(RunContext& ctx);
// Removes htm_in, creates it again and verifies it.
void reset_htm_in(RunContext& ctx);
// Settles file_count: the texts txt_in lists.
void count_input_files(RunContext& ctx);
// Empties or creates txt_wrk and htm_wrk; verifies txt_wrk.
void prepare_work_folders(RunContext& ctx);
// The working copies under safe names, a source page for each, their
// listing and the confirmation.
void convert_source_pages(RunContext& ctx);
// Empties htm_in and fills it with the source pages.
void hand_over_source_pages(RunContext& ctx);
// Removes the leftovers of earlier runs, the temporary files of a
// killed run among them.
void remove_leftovers(RunContext& ctx);
// Creates htm_in and htm_out; verifies htm_out.
void create_output_folders(RunContext& ctx);
// Writes the advertising page and copies it into htm_in.
void write_advertising_page(RunContext& ctx);
// The page list and the numbered pages.
void prepare_page_list(RunContext& ctx);

}  // namespace docbase
