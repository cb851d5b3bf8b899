#include "reference/index/record_files.h"

#include <cmath>
#include <cstdint>

#include "run/strings.h"

namespace docbase::reference {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }

template <typename Fields>
std::string quoted_fields(const Fields& fields) {
  std::string line;
  for (std::string_view field : fields) {
    if (!line.empty()) line += ',';
    line.append(1, '"').append(field).append(1, '"');
  }
  return line;
}

}  // namespace

RecordReader::RecordReader(FileSystem& fs, std::string_view path) {
  auto file = fs.open_read(path);
  if (file == nullptr) return;
  char buffer[1 << 16];
  for (std::size_t got; (got = file->read(buffer, sizeof buffer)) > 0;) text_.append(buffer, got);
}

std::string RecordReader::read_field() {
  const std::size_t size = text_.size();
  while (pos_ < size && is_blank(text_[pos_])) ++pos_;
  const bool quoted = pos_ < size && text_[pos_] == '"';
  if (quoted) ++pos_;
  const char closing = quoted ? '"' : ',';
  const std::size_t start = pos_;
  while (pos_ < size && text_[pos_] != closing && !is_line_end(text_[pos_])) ++pos_;
  if (pos_ - start > kFieldMax) {
    // Cut: the bytes past the limit are read as the next field.
    pos_ = start + kFieldMax;
    return text_.substr(start, kFieldMax);
  }
  std::string field = text_.substr(start, pos_ - start);
  if (quoted && pos_ < size && text_[pos_] == '"') ++pos_;
  while (pos_ < size && is_blank(text_[pos_])) ++pos_;
  if (pos_ < size && (text_[pos_] == ',' || text_[pos_] == '\n')) {
    ++pos_;
  } else if (pos_ < size && text_[pos_] == '\r') {
    ++pos_;
    if (pos_ < size && text_[pos_] == '\n') ++pos_;
  }
  return field;
}

std::vector<std::string> RecordReader::read_record(std::size_t n) {
  std::vector<std::string> fields(n);
  for (std::string& field : fields) field = read_field();
  return fields;
}

std::string record_line(std::initializer_list<std::string_view> fields) {
  return quoted_fields(fields);
}

void write_record(TextWriter& out, std::initializer_list<std::string_view> fields) {
  out.write_line(quoted_fields(fields));
}

void write_record(TextWriter& out, const std::vector<std::string>& fields) {
  out.write_line(quoted_fields(fields));
}

std::int64_t nearest_integer(std::string_view field) {
  const double x = text_to_number(field);
  if (!(x < 9.2e18)) return INT64_MAX;  // NaN too
  if (x <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(std::llround(x));
}

std::string numbered_file(std::string_view prefix, std::int64_t number) {
  return std::string(prefix) + to_text(number) + ".txt";
}

}  // namespace docbase::reference
