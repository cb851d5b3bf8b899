// What the process itself needs from the system before a run starts: its
// standard descriptors, and the lock that keeps a second run out of the
// working directory.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix_env.h"
#include "platform/posix_paths.h"

namespace docbase {

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one that is closed.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

FolderLock::FolderLock(const std::string& path) {
  UniqueFd folder = open_folder_path(path, O_RDONLY);
  if (!folder.valid()) {
    reason_ = std::strerror(errno);
    return;
  }
  if (!lock_exclusive_now(folder.get())) {
    if (errno == EWOULDBLOCK) {
      outcome_ = Outcome::busy;
    } else {
      reason_ = std::strerror(errno);
    }
    return;
  }
  fd_ = folder.release();
  outcome_ = Outcome::taken;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

}  // namespace docbase
