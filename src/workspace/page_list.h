// The pieces of the page list stage: page number widths and names, and the
// rewriting of page lines into word-source lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace docbase {

// The zeros that fix the width of page numbers: "00" for 2 to 10 pages, one
// zero more for each further power of ten, at most eight. Chosen by
// page_count when it is 2 or more, else by file_count; empty when that is
// below 2 too.
std::string page_number_template(std::int64_t page_count, std::int64_t file_count);

// "page_", k zero-padded to the template's width (its digits alone when
// wider), ".htm".
std::string numbered_page_name(std::int64_t k, std::string_view number_template);

// Rewrites one page line for word extraction. Returns false when the line is
// dropped (the <pre> lines). table_mode runs on from line to line and from
// page to page: inside a table, lines pass unchanged; outside, leading
// blanks gain one "&nbsp;" each, the line gains "<br>" in front unless it
// has one, and bytes 0 to 15 are removed.
bool word_source_line(std::string_view line, bool& table_mode, std::string* out);

}  // namespace docbase
