// Line files: lines end in LF, CR LF or a lone CR when read, and in CR LF
// when written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/large_blocks.h"
#include "run/strings.h"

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
  // The next bytes of the file, once the buffer's are used up; false at
  // the end.
  bool fill();
  bool take_line(std::string* out, std::size_t max);

  FileSystem& fs_;
  std::string path_;
  std::unique_ptr<InputFile> file_;
  std::unique_ptr<char[]> buffer_;  // made at the first reading
  std::size_t size_ = 0;            // bytes in the buffer
  std::size_t pos_ = 0;
  std::uint64_t dropped_ = 0;  // bytes consumed and gone from the buffer
  bool eof_ = false;
};

// Writes lines into a file it creates (or empties). Failures throw
// WriteFailure; the writer must be closed with close(), which reports a
// failure of the last writes.
// Bytes put together in memory piece by piece, the way a TextWriter fills
// its buffer: for a text made apart from the file that takes it.
class PieceText {
 public:
  PieceText() = default;
  ~PieceText() { release(); }
  PieceText(const PieceText&) = delete;
  PieceText& operator=(const PieceText&) = delete;

  // Room for bytes in all, so that appends up to them never move the text.
  void reserve(std::size_t bytes) {
    if (bytes > capacity_) move_to(bytes);
  }
  // The pieces one after another, without a line end.
  template <typename... Pieces>
  void append(const Pieces&... pieces) {
    const std::size_t total = pieces_size(pieces...);
    if (total > capacity_ - size_) move_to(std::max(size_ + total, 2 * capacity_));
    put_pieces(data_ + size_, pieces...);
    size_ += total;
  }
  std::string_view view() const { return {data_, size_}; }

 private:
  void move_to(std::size_t capacity);
  void release() noexcept;

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

class TextWriter {
 public:
  // How a file's bytes go to the disk.
  enum class Caching {
    ordinary,
    // A large file of the document base that the run never reads again:
    // its full chunks go past the system's cache where it can.
    past_cache,
  };
  TextWriter(FileSystem& fs, std::string_view path, Caching caching = Caching::ordinary);
  // Writes into a file already open.
  explicit TextWriter(std::unique_ptr<OutputFile> file, Caching caching = Caching::ordinary);
  // Closes a writer that was not closed (a path that unwinds) without a
  // word: a destructor must not throw.
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // The bytes, then CR LF.
  void write_line(std::string_view text = {}) { write_pieces(text, std::string_view("\r\n")); }
  // The bytes only; the next write continues the line.
  void write_text(std::string_view text) { write_pieces(text); }
  // The pieces one after another, without a line end: each copied once,
  // straight into the buffer, so that a line is put together where it is
  // written.
  template <typename... Pieces>
  void write_pieces(const Pieces&... pieces) {
    const std::size_t total = pieces_size(pieces...);
    if (total > capacity_ - size_ && !make_room(total)) {
      (write_through(std::string_view(pieces)), ...);
      return;
    }
    put_pieces(data_ + size_, pieces...);
    size_ += total;
    if (size_ >= kWriteChunk) flush_chunk();
  }
  // text count times over, without a line end.
  void write_repeated(std::string_view text, std::uint64_t count);
  // Flushes and closes; throws WriteFailure when the data did not land.
  void close();

 private:
  // The buffer is written out once it holds this much.
  static constexpr std::size_t kWriteChunk = 1 << 20;

  // Grows the buffer for bytes more; false when they are better written
  // past it.
  bool make_room(std::size_t bytes);
  // One piece, through the buffer or past it.
  void write_through(std::string_view piece);
  // Writes out a full buffer: past the cache, whole blocks only, keeping
  // the rest at the buffer's start.
  void flush_chunk();
  // Writes out all the buffer holds.
  void flush();
  void release_buffer() noexcept;

  // Waits until the chunk written behind is on its way, rethrowing its
  // failure.
  void wait_behind();

  class ChunkWriter;

  std::unique_ptr<OutputFile> file_;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  // Bytes handed to the file so far, so that whole blocks go only where
  // the file is at a block's boundary.
  std::uint64_t written_ = 0;
  bool past_cache_ = false;
  // Past the cache, a full chunk is written on a thread of its own from a
  // second buffer of the same size, while the next one fills. A buffer
  // that has held a full chunk is of the largest size and never grows
  // again, so both stay capacity_ bytes. Declared after the file, so that
  // the thread is done before the file goes.
  char* behind_buffer_ = nullptr;
  std::unique_ptr<ChunkWriter> behind_;
};

}  // namespace docbase
