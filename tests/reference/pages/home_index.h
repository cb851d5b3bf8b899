// The home index index.htm: every word of the document base with one link
// per page group, each showing the number of lines of the group's
// occurrence list that hold the word's id, as the interpreter's line
// counter counts them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "reference/index/occurrence_files.h"
#include "run/context.h"

namespace docbase::reference {

// find /c "text" file > count_file: an empty line, then "---------- ", the
// file's name in capitals, ": " and the number of lines of the file that
// hold the text. For a missing file the count file stays empty and the
// file is named on standard error.
void find_count(RunContext& ctx, std::string_view text, std::string_view file,
                std::string_view count_file);

// True for "id" followed by eight or more digits: the form of every word id.
bool is_word_id(std::string_view text);

// For every id of the set (each a word id), the number of lines of the file
// that contain it anywhere, as find_count counts them; nullopt when the
// file does not exist. One pass over the file.
std::optional<std::unordered_map<std::string, std::int64_t>> count_lines_containing_ids(
    FileSystem& fs, std::string_view path, const WordIdSet& ids);

}  // namespace docbase::reference
