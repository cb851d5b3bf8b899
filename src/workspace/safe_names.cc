#include "workspace/safe_names.h"

#include "run/strings.h"

namespace docbase {

namespace {

bool is_ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string safe_name(std::string_view listed_name) {
  std::string name = trim(listed_name);
  std::int64_t p = find(1, lower(name), ".txt");
  if (p == 0) return name;
  std::string base = trim(left(name, p - 1));
  const bool base_is_page = lower(base) == "page";
  for (char& c : base) {
    if (!is_ascii_alnum(static_cast<unsigned char>(c))) c = '_';
  }
  std::string safe = base + mid(name, p);
  if (lower(left(safe, 5)) == "page_" || base_is_page) safe = "file_" + safe;
  return safe;
}

std::string source_page_path(std::string_view listed_name) {
  std::string name = trim(listed_name);
  std::int64_t p = find(1, lower(name), ".txt");
  if (p == 0) return {};
  return "htm_wrk\\" + left(name, p) + "htm";
}

}  // namespace docbase
