/*
 * Builds and takes apart the lines of the record files, quoted fields joined by commas and ended
 * by CR LF, and gives numbered files their names. The copy helper turns a failed copy into a
 * WriteFailure, so callers need not check a status.
 */
#include "reference/index/index_files.h"

#include "run/strings.h"

namespace docbase::reference {

std::string numbered_file(std::string_view prefix, std::int64_t number) {
  return std::string(prefix) + to_text(number) + ".txt";
}

// Fields are written without escaping, so a field must not hold a double quote: split_record_line
// would end it there.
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

// The returned views point into the caller's line, which must outlive them. An unquoted field
// keeps its trailing blanks, and a comma at the end adds no empty field.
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

void copy_or_fail(FileSystem& fs, std::string_view from, std::string_view to) {
  const FsStatus status = fs.copy_file(from, to);
  if (status == FsStatus::ok) return;
  std::string reason = "the copy failed";
  switch (status) {
    case FsStatus::file_not_found: reason = "the file to copy does not exist"; break;
    case FsStatus::path_not_found: reason = "the folder does not exist"; break;
    case FsStatus::not_allowed: reason = "access denied"; break;
    default: break;
  }
  throw WriteFailure(std::string(to), reason);
}

}  // namespace docbase::reference
