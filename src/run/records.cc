/*
 * Writes lists of fields as quoted lines and cuts such lines back into fields. Both append_record
 * overloads go through one template, so the written form is the same for either. Reading goes
 * through FieldReader, whose position only moves forward over a text it does not own: the views
 * from next() and record_fields point into that text, which must outlive them, while first_field
 * returns a copy.
 */
#include "run/records.h"

namespace docbase {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }

template <typename Fields>
void append_fields(std::string& out, const Fields& fields) {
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

}  // namespace

void append_record(std::string& out, std::initializer_list<std::string_view> fields) {
  append_fields(out, fields);
}

void append_record(std::string& out, const std::vector<std::string>& fields) {
  append_fields(out, fields);
}

bool FieldReader::at_end_after_blanks() {
  while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  return at_end();
}

std::string_view FieldReader::next() {
  const std::size_t size = text_.size();
  while (pos_ < size && is_blank(text_[pos_])) ++pos_;
  const bool quoted = pos_ < size && text_[pos_] == '"';
  if (quoted) ++pos_;
  const char closing = quoted ? '"' : ',';
  const std::size_t start = pos_;
  while (pos_ < size && text_[pos_] != closing && !is_line_end(text_[pos_])) ++pos_;
  // A field of exactly 4096 bytes passes whole. A cut leaves the closing quote unread, so the rest
  // is read as a plain field: 4099 quoted w's give 4096 of them, then www with the quote attached.
  if (pos_ - start > kFieldMax) {
    // Cut: the bytes past the limit are read as the next field.
    pos_ = start + kFieldMax;
    return text_.substr(start, kFieldMax);
  }
  const std::string_view field = text_.substr(start, pos_ - start);
  if (quoted && pos_ < size && text_[pos_] == '"') ++pos_;
  while (pos_ < size && is_blank(text_[pos_])) ++pos_;
  if (pos_ < size && (text_[pos_] == ',' || text_[pos_] == '\n')) {
    ++pos_;
  } else if (pos_ < size && text_[pos_] == '\r') {
    ++pos_;
    // CR LF counts as one line end; left behind, the LF would read as an empty field of its own.
    if (pos_ < size && text_[pos_] == '\n') ++pos_;
  }
  return field;
}

std::vector<std::string_view> record_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  // The loop ends because next() consumes at least one byte whenever a non-blank one is left.
  FieldReader reader(line);
  while (!reader.at_end_after_blanks()) fields.push_back(reader.next());
  return fields;
}

std::string first_field(std::string_view line) { return std::string(FieldReader(line).next()); }

}  // namespace docbase
