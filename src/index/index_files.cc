/*
 * Writes fields as one quoted, comma-separated line and splits such a line again; nothing escapes
 * a quote, so field text must hold none.
 */
#include "index/index_files.h"

namespace docbase {

void append_record_line(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += field;
    out += '"';
  }
  out += "\r\n";
}

// The fields are views into line, which must outlive them and come without its CR LF.
std::vector<std::string_view> split_record_line(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  const std::size_t n = line.size();
  const auto skip_blanks = [&] {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  while (true) {
    skip_blanks();
    if (i >= n) break;
    std::size_t end;
    if (line[i] == '"') {
      ++i;
      end = line.find('"', i);
      if (end == std::string_view::npos) end = n;
      fields.push_back(line.substr(i, end - i));
      i = end < n ? end + 1 : n;
    } else {
      // An unquoted field keeps the blanks before its comma, and a,,b gives an empty middle field,
      // but a trailing comma adds none.
      end = line.find(',', i);
      if (end == std::string_view::npos) end = n;
      fields.push_back(line.substr(i, end - i));
      i = end;
    }
    skip_blanks();
    if (i < n && line[i] == ',') {
      ++i;
    } else if (i >= n) {
      break;
    }
  }
  return fields;
}

}  // namespace docbase
