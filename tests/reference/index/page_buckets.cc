/*
 * Gathers lines per bucket in memory and appends them to the bucket files once their total size
 * passes the cap. Callers must end with flush, as nothing else writes out the remainder.
 */
#include "reference/index/page_buckets.h"

#include <utility>

namespace docbase::reference {

// names_ must stay declared before waiting_, which takes its size from it after file_names was
// moved from.
BucketFiles::BucketFiles(FileSystem& fs, std::vector<std::string> file_names,
                         std::size_t memory_cap)
    : fs_(fs), names_(std::move(file_names)), waiting_(names_.size()), memory_cap_(memory_cap) {
  for (const std::string& name : names_) fs_.open_write(name, false)->close();
}

void BucketFiles::add(std::size_t bucket, std::string_view lines) {
  waiting_[bucket] += lines;
  buffered_ += lines.size();
  if (buffered_ > memory_cap_) flush();
}

void BucketFiles::flush() {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (waiting_[i].empty()) continue;
    auto file = fs_.open_write(names_[i], true);
    file->write(waiting_[i]);
    file->close();
    std::string().swap(waiting_[i]);  // give the memory back
  }
  buffered_ = 0;
}

}  // namespace docbase::reference
