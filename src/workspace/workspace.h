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

// Step 7: empties htm_out, lists txt_in, names on standard error every
// input text the listing leaves out, stops when no ".txt" is listed.
void discover_input(RunContext& ctx);
// Step 8: htm_in removed, created and verified.
void reset_htm_in(RunContext& ctx);
// Step 9: file_count from txt_file.list.
void count_input_files(RunContext& ctx);
// Step 10: txt_wrk and htm_wrk emptied or created; txt_wrk verified.
void prepare_work_folders(RunContext& ctx);
// Step 11: copies, safe names, source pages, listing and confirmation.
void convert_source_pages(RunContext& ctx);
// Step 12: htm_in emptied and filled with the source pages.
void hand_over_source_pages(RunContext& ctx);
// Step 14: leftovers of earlier runs removed, the temporary files of a
// killed run among them.
void remove_leftovers(RunContext& ctx);
// Step 16: htm_in and htm_out created, htm_out verified.
void create_output_folders(RunContext& ctx);
// Step 18: f_promote.htm written and copied into htm_in.
void write_advertising_page(RunContext& ctx);
// Step 19: the page list and the numbered pages.
void prepare_page_list(RunContext& ctx);

}  // namespace docbase
