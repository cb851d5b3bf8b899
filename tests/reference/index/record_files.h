// Record files: quoted-field records written as lines and read back field
// after field as one stream, across line ends, each field cut at the field
// limit. The program keeps its lists in memory and reads no record file
// back, so the reader lives here with the stages that use it. Also the
// numbered working file names and the numbers read back from the fields.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "run/text_files.h"

namespace docbase::reference {

// Reads a record file field by field. The file is read whole when opened;
// a missing file is at its end at once.
class RecordReader {
 public:
  RecordReader(FileSystem& fs, std::string_view path);
  bool at_end() const { return pos_ >= text_.size(); }
  // The next field, by the field rules: blanks and tabs before it skipped;
  // a quoted field runs to its closing quote, a plain one to a comma; a line
  // end ends either. A field longer than kFieldMax bytes is cut there and
  // its rest starts the next field. Empty at the end of the file.
  std::string read_field();
  // n fields in a row.
  std::vector<std::string> read_record(std::size_t n);
  // Back to the start of the file.
  void rewind() { pos_ = 0; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// A record as a line: each field in double quotes, commas between.
std::string record_line(std::initializer_list<std::string_view> fields);
void write_record(TextWriter& out, std::initializer_list<std::string_view> fields);
void write_record(TextWriter& out, const std::vector<std::string>& fields);

// A number field read back, taken to the nearest integer (halves away from
// zero); 0 for a field that starts with no number.
std::int64_t nearest_integer(std::string_view field);

// prefix + number + ".txt", the number in decimal ("wrd_11_" and 3 give
// wrd_11_3.txt).
std::string numbered_file(std::string_view prefix, std::int64_t number);

}  // namespace docbase::reference
