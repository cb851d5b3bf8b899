// The word index as files in the working directory: extraction, the on-disk
// line sort, word ids, page groups, group lists, group records and
// occurrence files.
#pragma once

#include <cstdint>
#include <string>

#include "run/context.h"

namespace docbase::reference {

// "processed 1%": wrd_01.txt and the extraction logs.
void extract_words(RunContext& ctx);
// Sorts the lines of sort_input into sort_output on disk.
void sort_lines(RunContext& ctx, const std::string& sort_input, const std::string& sort_output);
// "processed 10%" to "processed 30%": wrd_01_01.txt to wrd_08.txt.
void number_words(RunContext& ctx);
// Group page lists of file_count pages each and group_page_all_sort.txt;
// returns the number of groups.
std::int64_t form_page_groups(RunContext& ctx, std::int64_t file_count);
// "processed 40%": wrd_10_ to wrd_15 lists of groups 1 to group_count.
void collect_group_lists(RunContext& ctx, std::int64_t group_count);
// Group record files wrd_24_G.txt and the occurrence files.
void write_group_records(RunContext& ctx, std::int64_t group_count);

}  // namespace docbase::reference
