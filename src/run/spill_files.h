// Temporary files of the program's own: sorted runs, spooled records and
// the like, beyond what the memory budget holds.
//
// They lie in the working directory under the temporary names of
// run/file_names.h, which no listing shows; the next run's leftover
// removal takes them if a run is killed. Every temporary file is removed
// again when its owner is done.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace docbase {

// Hands out temporary file names and removes the files when they are
// released or the object dies (a run that stops by an exception too). One
// object serves a stage at a time: two alive at once would hand out the
// same names. The threads of a stage may share it.
class SpillFiles {
 public:
  explicit SpillFiles(FileSystem& fs) : fs_(fs) {}
  SpillFiles(const SpillFiles&) = delete;
  SpillFiles& operator=(const SpillFiles&) = delete;
  ~SpillFiles();

  FileSystem& fs() { return fs_; }
  // A fresh name, that of no file there, remembered for removal.
  std::string create();
  void release(const std::string& name);
  std::size_t live_count() const;

 private:
  FileSystem& fs_;
  mutable std::mutex mutex_;
  std::uint64_t next_ = 1;
  std::vector<std::string> live_;
};

// Reads raw bytes of one temporary file in blocks.
class SpillReader {
 public:
  SpillReader(FileSystem& fs, const std::string& name, std::size_t buffer_bytes);
  // Copies the next n bytes to out; false at the end of the file.
  bool read(void* out, std::size_t n);
  // The next bytes as they stand in the buffer, up to n of them; empty at
  // the end of the file.
  std::string_view read_some(std::size_t n);

 private:
  std::unique_ptr<InputFile> file_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
};

// Writes raw bytes to one temporary file in blocks.
class SpillWriter {
 public:
  SpillWriter(FileSystem& fs, const std::string& name, std::size_t buffer_bytes);
  void write(const void* bytes, std::size_t n);
  void close();

 private:
  std::unique_ptr<OutputFile> file_;
  std::string buffer_;
  std::size_t limit_;
};

// The block size of the spill readers and writers.
inline constexpr std::size_t kSpillBlock = 64 * 1024;

}  // namespace docbase
