// Line files and quoted-field record files, the form in which every stage
// hands its data to the next.
//
// Lines end in LF, CR LF or a lone CR when read, and in CR LF when written.
// A record is a line of fields, each in double quotes, separated by commas;
// nothing inside a field is escaped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace docbase {

// Reads a file line by line and field by field. A file that does not exist
// (or cannot be read) is at its end at once.
class TextReader {
 public:
  TextReader(FileSystem& fs, std::string_view path);
  // Re-opens the file from its start (a rewind).
  void rewind();
  bool exists() const { return file_ != nullptr; }
  // True once the size the file had when opened has been read.
  bool at_end();
  // The next line, without its line end. Empty at the end of the file.
  std::string read_line();
  // A piece of the line being read: appends at most max of its next bytes
  // to piece. True when the line has ended with them (its line end, if it
  // has one, is consumed), so that the next call starts the next line.
  bool read_line_piece(std::string& piece, std::size_t max);
  // Bytes consumed since the file was opened.
  std::uint64_t offset() const { return dropped_ + pos_; }
  // Passes over the next n bytes, line ends or not.
  void skip_bytes(std::uint64_t n);
  // The next quoted or plain field; empty at the end of the file. A field
  // longer than 4096 bytes is cut there and the rest starts the next field.
  std::string read_field();
  // n fields in a row.
  std::vector<std::string> read_record(std::size_t n);
  void close() { file_.reset(); }

 private:
  int peek();  // next byte or -1 at the end
  int get();
  bool fill();
  bool take_line(std::string* out, std::size_t max);

  FileSystem& fs_;
  std::string path_;
  std::unique_ptr<InputFile> file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::uint64_t dropped_ = 0;  // bytes consumed and gone from the buffer
  bool eof_ = false;
};

// Writes lines and records. The file is created (or emptied), or opened for
// appending. Failures throw WriteFailure.
class TextWriter {
 public:
  enum Mode { create, append };
  TextWriter(FileSystem& fs, std::string_view path, Mode mode = create);
  ~TextWriter() noexcept(false);
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // The bytes, then CR LF.
  void write_line(std::string_view text = {});
  // The bytes only; the next write continues the line.
  void write_text(std::string_view text);
  // text count times over, without a line end.
  void write_repeated(std::string_view text, std::uint64_t count);
  // A record: each field in double quotes, commas between, CR LF after.
  void write_record(std::initializer_list<std::string_view> fields);
  void write_record(const std::vector<std::string>& fields);
  // Flushes and closes; throws WriteFailure when the data did not land.
  void close();

 private:
  void flush();
  template <typename Fields>
  void append_record(const Fields& fields);

  std::string path_;
  std::unique_ptr<OutputFile> file_;
  std::string buffer_;
};

// The maximum length of a field read back from a record file.
inline constexpr std::size_t kFieldMax = 4096;

}  // namespace docbase
