// The safe name of a working copy, derived from the name listed in txt_in.
#pragma once

#include <string>
#include <string_view>

namespace docbase {

// The safe name of a listed input name: the base before the text extension
// (found ignoring case), trimmed, with every byte other than an ASCII
// letter or digit made "_", followed by the rest from the extension on as
// it was; "file_" is put in front when the made-safe base, ASCII case
// ignored, begins with "page_" or is "page" or "f_promote", so that no input
// can take the name of a numbered page or of the advertising page.
// Everything is computed on the name trimmed of blanks. A name without the
// text extension is returned trimmed.
std::string safe_name(std::string_view listed_name);

}  // namespace docbase
