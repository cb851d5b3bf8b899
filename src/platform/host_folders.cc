/*
 * Wraps POSIX calls for looking at, locking, removing, copying and renaming entries on the host,
 * turning errno into a text for callers that pass a reason. Private folders rest on an open
 * descriptor that carries the lock, checked against the path after locking. Tree removal works
 * through descriptors from one level to the next instead of rebuilding paths. Copying and renaming
 * try a single system call first and fall back to slower steps when it is not available.
 */
#include "platform/host_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix_paths.h"

namespace docbase {

namespace {

void set_reason(std::string* reason, int error) {
  if (reason != nullptr) *reason = std::strerror(error);
}

HostKind kind_of(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return HostKind::folder;
  if (S_ISREG(st.st_mode)) return HostKind::file;
  if (S_ISLNK(st.st_mode)) return HostKind::link;
  return HostKind::other;
}

// Takes the lock of an open folder without waiting, and checks that the
// folder still bears the path: a folder that another process removed in
// the meantime (and perhaps replaced) is not ours to use.
bool lock_and_check(int fd, const std::string& path) {
  // The lock comes before the comparison; otherwise its previous holder could remove the folder
  // between the check and the lock.
  if (!lock_exclusive_now(fd)) return false;
  struct stat held {}, named {};
  // Device and inode together identify a folder, so a new one at the same path does not match the
  // open one. lstat keeps a link at the path from matching through its target.
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_nlink > 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int open_own_folder(const std::string& path) {
  // Links and plain files fail to open here. O_CLOEXEC keeps a program started by exec from
  // inheriting the descriptor and with it the lock.
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes what lies in an open folder, depth first, never through a link.
bool remove_below(int folder, std::string* reason) {
  // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is used
  // and folder stays open for the calls below.
  const int listing_fd = ::dup(folder);
  if (listing_fd < 0) {
    set_reason(reason, errno);
    return false;
  }
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    set_reason(reason, errno);
    ::close(listing_fd);
    return false;
  }
  // All names are gathered before anything is deleted, because readdir makes no promise about
  // entries that change during the walk. It also closes the listing before going deeper.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  bool removed = true;
  for (const auto& name : names) {
    struct stat st {};
    // An entry that cannot be examined is passed over; if it is in fact still there, removing its
    // parent fails later.
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      UniqueFd below(::openat(folder, name.c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!below.valid() || !remove_below(below.get(), reason)) {
        // Only a failed open sets the reason here; a failed recursive call has already given a
        // more precise one.
        if (!below.valid()) set_reason(reason, errno);
        // The loop goes on, so as much as possible is removed and the reason is that of the last
        // failure.
        removed = false;
        continue;
      }
      if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) {
        set_reason(reason, errno);
        removed = false;
      }
    } else if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
      set_reason(reason, errno);
      removed = false;
    }
  }
  return removed;
}

bool copy_contents(int from, int to, std::string* reason) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      set_reason(reason, errno);
      return false;
    }
    // write may accept less than it is offered. If it takes 40000 of 65536 bytes, the next round
    // offers the remaining 25536.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        set_reason(reason, errno);
        return false;
      }
      done += w;
    }
  }
}

}  // namespace

HostKind host_kind(const std::string& path, bool follow_link) {
  struct stat st {};
  const int result = follow_link ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  // ENOTDIR means a file stands where the path needs a folder, so nothing can exist there. Other
  // errors, such as a denied search, leave the answer open. A dangling link is missing when
  // followed and a link otherwise.
  if (result != 0) return errno == ENOENT || errno == ENOTDIR ? HostKind::missing : HostKind::unknown;
  return kind_of(st);
}

std::optional<std::string> host_real_path(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result = resolved;
  ::free(resolved);
  return result;
}

std::optional<std::vector<std::string>> host_names(const std::string& folder,
                                                   std::string* reason) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    set_reason(reason, errno);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

bool host_folder_writable(const std::string& folder) {
  // Making or removing entries needs search permission as well as write permission. access judges
  // by the real user id, not the effective one.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::unique_ptr<LockedFolder> LockedFolder::make(const std::string& parent,
                                                 const std::string& prefix, std::string* reason) {
  // A name that a cleaner took over between its making and its lock is
  // given up for a new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // mkdtemp overwrites the six X characters in place, so pattern then holds the actual path.
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      set_reason(reason, errno);
      return nullptr;
    }
    const int fd = open_own_folder(pattern);
    if (fd < 0) {
      set_reason(reason, errno);
      return nullptr;
    }
    // The new object owns fd from here on. Only a failed lock or check leads to another attempt;
    // the errors above end the search at once.
    if (lock_and_check(fd, pattern)) return std::unique_ptr<LockedFolder>(new LockedFolder(pattern, fd));
    ::close(fd);
  }
  if (reason != nullptr) *reason = "no private folder could be locked";
  return nullptr;
}

std::unique_ptr<LockedFolder> LockedFolder::take_over(const std::string& path) {
  const int fd = open_own_folder(path);
  if (fd < 0) return nullptr;
  if (!lock_and_check(fd, path)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<LockedFolder>(new LockedFolder(path, fd));
}

// The folder itself stays on disk.
LockedFolder::~LockedFolder() { ::close(fd_); }  // closing lets the lock go

bool host_remove_tree(const std::string& path, std::string* reason) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // A path that is already gone counts as removed.
    if (errno == ENOENT) return true;
    set_reason(reason, errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (::unlink(path.c_str()) == 0) return true;
    set_reason(reason, errno);
    return false;
  }
  UniqueFd folder(open_own_folder(path));
  if (!folder.valid()) {
    set_reason(reason, errno);
    return false;
  }
  // Stops before rmdir, whose complaint about a folder that is not empty would replace the real
  // reason.
  if (!remove_below(folder.get(), reason)) return false;
  if (::rmdir(path.c_str()) != 0) {
    set_reason(reason, errno);
    return false;
  }
  return true;
}

bool host_make_folder(const std::string& path, std::string* reason) {
  // The process's umask narrows the mode. An existing folder is a failure, not a success.
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  set_reason(reason, errno);
  return false;
}

TakenAs host_take_file(const std::string& from, const std::string& to, std::string* reason) {
  // Without AT_SYMLINK_FOLLOW the new name would be a second name for the link itself. Whatever
  // the failure, such as two different file systems, the copy is tried next.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return TakenAs::link;
  }
  // O_NONBLOCK keeps the open from waiting for a writer when from is a named pipe.
  UniqueFd source(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!source.valid()) {
    set_reason(reason, errno);
    return TakenAs::unreadable;
  }
  // O_EXCL makes an existing entry at to a failure, so nothing is overwritten.
  UniqueFd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!target.valid()) {
    set_reason(reason, errno);
    return TakenAs::failed;
  }
  bool copied = copy_contents(source.get(), target.get(), reason);
  // Closed by hand because close can report a late write error; release keeps UniqueFd from
  // closing it again. An earlier copy error keeps its reason.
  if (::close(target.release()) != 0 && copied) {
    set_reason(reason, errno);
    copied = false;
  }
  return copied ? TakenAs::copy : TakenAs::failed;
}

bool host_rename_new(const std::string& from, const std::string& to, std::string* reason) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean that the flag or the call is not supported; any other, such as a taken
  // name, is a real refusal.
  if (errno != EINVAL && errno != ENOSYS) {
    set_reason(reason, errno);
    return false;
  }
  // A file system that cannot refuse a taken name by itself.
  if (host_kind(to) != HostKind::missing) {
    // A name whose state is unknown also ends up here and counts as taken, since the plain rename
    // below could replace what is there.
    set_reason(reason, EEXIST);
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  set_reason(reason, errno);
  return false;
}

bool host_exchange(const std::string& from, const std::string& to, const std::string& aside,
                   std::string* reason) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    set_reason(reason, errno);
    return false;
  }
  // The old entry ends up in a different place here: at aside, whereas a true swap leaves it at
  // from. Between the two renames nothing stands at to.
  if (!host_rename_new(to, aside, reason)) return false;
  if (host_rename_new(from, to, reason)) return true;
  ::rename(aside.c_str(), to.c_str());  // the old one back in its place
  // The reason is still that of the failed second rename; moving the old entry back does not
  // change it.
  return false;
}

// Replaces a value that is already set.
void set_environment_value(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
}

bool standard_error_is_terminal() { return ::isatty(2) == 1; }

}  // namespace docbase
