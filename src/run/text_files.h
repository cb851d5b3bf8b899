// Line files: lines end in LF, CR LF or a lone CR when read, and in CR LF
// when written.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/large_blocks.h"

namespace docbase {

// Reads a file line by line. A file that does not exist (or cannot be read)
// is at its end at once.
class TextReader {
 public:
  TextReader(FileSystem& fs, std::string_view path);
  // Whether the file could be opened, until close().
  bool is_open() const { return file_ != nullptr; }
  // Re-opens the file from its start (a rewind).
  void rewind();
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
  void close() { file_.reset(); }

 private:
  int peek();  // next byte or -1 at the end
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

// Writes lines into a file it creates (or empties). Failures throw
// WriteFailure; the writer must be closed with close(), which reports a
// failure of the last writes.
class TextWriter {
 public:
  TextWriter(FileSystem& fs, std::string_view path);
  // Writes into a file already open.
  explicit TextWriter(std::unique_ptr<OutputFile> file);
  // Closes a writer that was not closed (a path that unwinds) without a
  // word: a destructor must not throw.
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // The bytes, then CR LF.
  void write_line(std::string_view text = {});
  // The bytes only; the next write continues the line.
  void write_text(std::string_view text);
  // text count times over, without a line end.
  void write_repeated(std::string_view text, std::uint64_t count);
  // Flushes and closes; throws WriteFailure when the data did not land.
  void close();

 private:
  void flush();

  std::unique_ptr<OutputFile> file_;
  std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>> buffer_;
};

}  // namespace docbase
