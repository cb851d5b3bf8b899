// Quoted-field records: the one way records are written and read.
//
// A record is a line of fields, each in double quotes, commas between,
// ended by CR LF; nothing inside a field is escaped, and the writers never
// put a double quote or a line end inside one. Fields are read back one
// after another as a stream, across line ends.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace docbase {

// The longest field that reads back whole: the field reader cuts a longer
// one here. The destination address is cut here too.
inline constexpr std::size_t kFieldMax = 4096;

// Appends a record's line, its line end included.
void append_record(std::string& out, std::initializer_list<std::string_view> fields);
void append_record(std::string& out, const std::vector<std::string>& fields);

// Reads the fields of a text one after another:
// - blanks and tabs before a field are skipped;
// - a field that starts with a double quote runs to the next double quote,
//   which is consumed; any other runs to the next comma, blanks and tabs
//   after its first byte included; a line end (LF or CR) ends either;
// - after the field, blanks and tabs are skipped and one comma or one line
//   end (LF, CR LF or a lone CR) is consumed;
// - a field longer than kFieldMax bytes is cut there, and the rest is read
//   as the start of the next field.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text = {}) : text_(text) {}
  bool at_end() const { return pos_ >= text_.size(); }
  // The next field; empty at the end of the text.
  std::string_view next();
  // Passes over blanks and tabs; true when the text ends after them.
  bool at_end_after_blanks();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The fields of one line, read until nothing but blanks is left of it.
std::vector<std::string_view> record_fields(std::string_view line);

// The first field of a typed line.
std::string first_field(std::string_view line);

}  // namespace docbase
