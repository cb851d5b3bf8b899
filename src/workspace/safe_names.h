// Names of the working copies and source pages, derived from the names
// listed in txt_in and txt_wrk.
#pragma once

#include <string>
#include <string_view>

namespace docbase {

// The safe name of a listed input name: the base before ".txt" (found
// ignoring case), trimmed, with every byte other than an ASCII letter or
// digit made "_", followed by the rest from ".txt" on as it was; "file_" is
// put in front when the made-safe base, ASCII case ignored, begins with
// "page_" or is "page" or "f_promote", so that no input can take the name of
// a numbered page or of the advertising page. Everything is computed on the
// name trimmed of blanks. A name without ".txt" is returned trimmed.
std::string safe_name(std::string_view listed_name);

// The source page of a listed working copy: "htm_wrk\" and the trimmed name
// up to and including the dot of ".txt", then "htm". Empty when the name
// holds no ".txt".
std::string source_page_path(std::string_view listed_name);

}  // namespace docbase
