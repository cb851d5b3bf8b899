#include "workspace/safe_names.h"

#include "run/file_names.h"
#include "run/strings.h"

namespace docbase {

namespace {

bool is_ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string safe_name(std::string_view listed_name) {
  std::string name = trim(listed_name);
  const std::int64_t p = names::text_extension_position(name);
  if (p == 0) return name;
  std::string base = trim(left(name, p - 1));
  for (char& c : base) {
    if (!is_ascii_alnum(static_cast<unsigned char>(c))) c = '_';
  }
  // The numbered pages take "page_" names, the advertising page takes
  // f_promote.htm in htm_in, and page.htm would give a word-source page of a
  // numbered page's name: none of these may come from an input.
  const std::string folded = lower(base);
  const bool reserved = folded.starts_with("page_") || folded == "page" || folded == "f_promote";
  std::string safe = base + mid(name, p);
  if (reserved) safe = "file_" + safe;
  return safe;
}

}  // namespace docbase
