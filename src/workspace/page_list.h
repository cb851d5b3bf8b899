// The pieces of the page list stage: the width of the page numbers, and
// the rewriting of page lines into word-source lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace docbase {

// The width of the page numbers (run/file_names.h), chosen by page_count
// when it is 2 or more, else by file_count.
std::size_t page_number_width(std::int64_t page_count, std::int64_t file_count);

// Rewrites one page line for word extraction. Returns false when the line is
// dropped (the <pre> lines). table_mode runs on from line to line and from
// page to page: inside a table, lines pass unchanged; outside, leading
// blanks gain one "&nbsp;" each, the line gains "<br>" in front unless it
// has one, and bytes 0 to 15 are removed.
bool word_source_line(std::string_view line, bool& table_mode, std::string* out);

}  // namespace docbase
