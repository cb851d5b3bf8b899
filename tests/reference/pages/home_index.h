// The home index index.htm: every word of the document base with one link
// per page group, each showing the word's number of occurrence records in
// the group.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/env.h"

namespace docbase::reference {

// True for "id" followed by one or more digits: the form of every word id.
bool is_word_id(std::string_view text);

// For every id of the set (each of the form is_word_id accepts), the number
// of lines of the file that contain it anywhere, as the line counter counts
// them; nullopt when the file does not exist. One pass over the file.
std::optional<std::unordered_map<std::string, std::int64_t>> count_lines_containing_ids(
    FileSystem& fs, std::string_view path, const std::unordered_set<std::string>& ids);

}  // namespace docbase::reference
