// The Linux implementation of the platform interfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/env.h"

namespace docbase {

// The working directory rooted at an absolute host path. Windows-form paths
// are resolved component by component, ASCII case ignored (an exact match
// wins; otherwise the first match in listing order); new names are created
// as given. Nothing outside the root is ever read, written or deleted, and
// nothing is written through a link. Throws std::system_error when the
// root cannot be opened.
std::unique_ptr<FileSystem> make_posix_file_system(const std::string& root);

// Standard input, output and error that are closed are opened on the null
// device, so that no file opened later takes their place.
void open_closed_standard_descriptors();

// An exclusive lock on a folder: flock on a descriptor of the folder
// itself, so that no lock file is made. Held while the object lives.
class FolderLock {
 public:
  enum class Outcome { taken, busy, failed };
  // Tries once, without waiting.
  explicit FolderLock(const std::string& path);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  Outcome outcome() const { return outcome_; }
  // Why the lock could not be tried (Outcome::failed).
  const std::string& reason() const { return reason_; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::failed;
  std::string reason_;
};

// Standard input and output; raw keyboard mode on a terminal, restored on
// every exit path.
std::unique_ptr<Console> make_posix_console();

// The local date and time.
std::unique_ptr<Clock> make_posix_clock();

// The process's current directory.
std::string current_directory();

// An environment variable's value; empty when it is not set.
std::string environment_value(const char* name);

// How much written data the system lets wait in memory before it starts
// writing it to disk in the background: its set amount, or its share of
// the available memory. 0 when the system does not say.
std::uint64_t unwritten_data_limit();

// True when a name could exist on the Windows file system: no byte below 32
// and none of < > : " / \ | ? *.
bool windows_name_allowed(std::string_view name);

// A name with its ASCII letters folded to lower case, the form in which
// names are matched.
std::string fold_ascii(std::string_view name);

}  // namespace docbase
