// Lines sorted into one file per bucket (per page), each file in arrival
// order, in one pass and with bounded memory: lines wait in memory until
// the buffered total passes a cap, then every bucket's waiting lines are
// appended to its file, one file open at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace docbase::reference {

class BucketFiles {
 public:
  // Creates (or empties) every file.
  BucketFiles(FileSystem& fs, std::vector<std::string> file_names,
              std::size_t memory_cap = kDefaultMemoryCap);
  // Adds a line (ended by CR LF) or whole record lines to a bucket.
  void add(std::size_t bucket, std::string_view lines);
  // Writes out everything that waits.
  void flush();

  static constexpr std::size_t kDefaultMemoryCap = 16u << 20;

 private:
  FileSystem& fs_;
  std::vector<std::string> names_;
  std::vector<std::string> waiting_;
  std::size_t memory_cap_;
  std::size_t buffered_ = 0;
};

}  // namespace docbase::reference
