// Record files: quoted-field records (run/records.h) written as lines and
// read back from a file field after field. The program keeps its lists in
// memory and reads no record file back, so the file reader lives here with
// the stages that use it. Also the numbered working file names and the
// numbers read back from the fields.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "run/records.h"
#include "run/text_files.h"

namespace docbase::reference {

// Reads a record file field by field, by the field rules of FieldReader.
// The file is read whole when opened; a missing file is at its end at once.
class RecordReader {
 public:
  RecordReader(FileSystem& fs, std::string_view path);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  bool at_end() const { return fields_.at_end(); }
  // The next field; empty at the end of the file.
  std::string read_field() { return std::string(fields_.next()); }
  // n fields in a row.
  std::vector<std::string> read_record(std::size_t n);
  // Back to the start of the file.
  void rewind() { fields_ = FieldReader(text_); }

 private:
  std::string text_;
  FieldReader fields_;
};

void write_record(TextWriter& out, std::initializer_list<std::string_view> fields);
void write_record(TextWriter& out, const std::vector<std::string>& fields);

// A number field read back, taken to the nearest integer (halves away from
// zero); 0 for a field that starts with no number.
std::int64_t nearest_integer(std::string_view field);

// prefix + number + ".txt", the number in decimal ("wrd_11_" and 3 give
// wrd_11_3.txt).
std::string numbered_file(std::string_view prefix, std::int64_t number);

}  // namespace docbase::reference
