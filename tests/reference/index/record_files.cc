/*
 * Writes records through a TextWriter and reads them back from text held in memory. RecordReader
 * loads the file once, and its later reads and rewinds work on that copy, so changes to the file
 * after opening are not seen.
 */
#include "reference/index/record_files.h"

#include <cmath>
#include <cstdint>

#include "run/strings.h"

namespace docbase::reference {

namespace {

template <typename Fields>
void write_fields(TextWriter& out, const Fields& fields) {
  std::string line;
  append_record(line, fields);
  out.write_text(line);
}

}  // namespace

RecordReader::RecordReader(FileSystem& fs, std::string_view path) {
  auto file = fs.open_read(path);
  if (file != nullptr) {
    char buffer[1 << 16];
    for (std::size_t got; (got = file->read(buffer, sizeof buffer)) > 0;) text_.append(buffer, got);
  }
  // Set only once text_ is complete, so that reading starts on the full text.
  fields_ = FieldReader(text_);
}

std::vector<std::string> RecordReader::read_record(std::size_t n) {
  std::vector<std::string> fields(n);
  // Fields are taken by count, across line ends; past the end of the file the remaining ones are
  // empty.
  for (std::string& field : fields) field = read_field();
  return fields;
}

void write_record(TextWriter& out, std::initializer_list<std::string_view> fields) {
  write_fields(out, fields);
}

void write_record(TextWriter& out, const std::vector<std::string>& fields) {
  write_fields(out, fields);
}

std::int64_t nearest_integer(std::string_view field) {
  const double x = text_to_number(field);
  // Negated so that NaN, which fails every comparison, lands here. The bounds lie just inside the
  // 64-bit range of about 9.22e18, which keeps llround from overflowing.
  if (!(x < 9.2e18)) return INT64_MAX;  // NaN too
  if (x <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(std::llround(x));
}

std::string numbered_file(std::string_view prefix, std::int64_t number) {
  return std::string(prefix) + to_text(number) + ".txt";
}

}  // namespace docbase::reference
