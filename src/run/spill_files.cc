/*
 * Hands out temporary file names, removes the files, and moves raw bytes to and from them through
 * block buffers. create() only reserves a name; the file itself is opened by a SpillWriter, which
 * must be closed before a SpillReader takes the name, since its last bytes stay in memory until
 * then.
 */
#include "run/spill_files.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "run/file_names.h"

namespace docbase {

// Takes no lock, so the threads sharing the object must be done with it by now.
SpillFiles::~SpillFiles() {
  for (const std::string& name : live_) fs_.remove_file(name);
}

std::string SpillFiles::create() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Another owner's files may be alive beside these.
  std::string name = names::temporary_file(next_++);
  while (fs_.stat(name)) name = names::temporary_file(next_++);
  live_.push_back(std::move(name));
  // Returned as a copy: a reference into live_ could dangle once another thread's create() grows
  // the vector.
  return live_.back();
}

void SpillFiles::release(const std::string& name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = std::find(live_.begin(), live_.end(), name);
  // A name not held here, or released before, is ignored and its file left alone.
  if (found == live_.end()) return;
  fs_.remove_file(name);
  live_.erase(found);
}

std::size_t SpillFiles::live_count() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return live_.size();
}

SpillReader::SpillReader(FileSystem& fs, const std::string& name, std::size_t buffer_bytes)
    : file_(fs.open_read(name)), buffer_(buffer_bytes) {
  if (!file_) throw std::runtime_error("cannot read the temporary file " + name);
}

bool SpillReader::read(void* out, std::size_t n) {
  char* to = static_cast<char*>(out);
  while (n > 0) {
    const std::string_view some = read_some(n);
    if (some.empty()) return false;
    std::memcpy(to, some.data(), some.size());
    to += some.size();
    n -= some.size();
  }
  return true;
}

// The view holds only until a later call refills the buffer. It can be short in mid-file: with 100
// bytes left in the buffer, a call for 300 gives 100.
std::string_view SpillReader::read_some(std::size_t n) {
  if (at_ == filled_) {
    filled_ = file_->read(buffer_.data(), buffer_.size());
    at_ = 0;
    if (filled_ == 0) return {};
  }
  const std::size_t take = std::min(n, filled_ - at_);
  const std::string_view some(buffer_.data() + at_, take);
  at_ += take;
  return some;
}

SpillWriter::SpillWriter(FileSystem& fs, const std::string& name, std::size_t buffer_bytes)
    : file_(fs.open_write(name, false)), limit_(buffer_bytes) {
  buffer_.reserve(limit_);
}

void SpillWriter::write(const void* bytes, std::size_t n) {
  const char* from = static_cast<const char*>(bytes);
  if (buffer_.size() + n > limit_) {
    file_->write(buffer_);
    buffer_.clear();
  }
  // No held bytes can be overtaken here: with n at the limit or above, even one held byte made the
  // test above write the buffer out first.
  if (n >= limit_) {
    file_->write(std::string_view(from, n));
  } else {
    buffer_.append(from, n);
  }
}

void SpillWriter::close() {
  if (!buffer_.empty()) file_->write(buffer_);
  buffer_.clear();
  file_->close();
}

}  // namespace docbase
