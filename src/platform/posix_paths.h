// Windows-form paths of the working directory resolved on a POSIX file
// system: component by component from a descriptor of the working
// directory, ASCII case ignored, and never through a folder that is a link.
//
// Internal to the platform: the file operations (posix_file_system.cc) act
// on what a path resolves to with *at calls relative to the folder's
// descriptor, so no host path is ever opened whole and its length does not
// matter.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/env.h"
#include "platform/posix_env.h"

namespace docbase {

// An owned file descriptor, closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Opens a folder by its host path with the given flags, component by
// component when the path is longer than the system takes at once.
UniqueFd open_folder_path(const std::string& path, int flags);

// Takes an exclusive flock on an open file or folder without waiting; false
// with errno set (EWOULDBLOCK when another process holds it).
bool lock_exclusive_now(int fd);

// What a path names: the folder that holds it (a descriptor) and its name
// there.
struct Resolved {
  FsStatus status = FsStatus::ok;
  // The path leads through a folder that is a symbolic link.
  bool through_link = false;
  bool exists = false;
  int folder = -1;      // descriptor of the holding folder (owned by this or the resolver)
  UniqueFd owned;       // set when the holding folder is not the working directory
  std::string name;     // the name on disk; as given when new
  std::string host;     // the host path, for messages and listings
  std::string relative; // the path below the working directory, '/'-separated
};

class PathResolver {
 public:
  // Throws std::system_error when the working directory cannot be opened.
  explicit PathResolver(std::string root);

  const std::string& root() const { return root_; }
  int root_fd() const { return root_fd_.get(); }

  Resolved resolve(std::string_view path);

  // The name on disk that a component names in a folder: the exact name
  // when present, else the smallest of the names equal ignoring case;
  // empty when none.
  std::string match(int folder, std::string_view component);
  // Keep a folder's names in step with the program's own changes.
  void note_added(int folder, const std::string& name);
  void note_removed(int folder, const std::string& name);
  // Drops the names kept for a folder that is about to be removed, so that
  // a new folder that gets its inode cannot inherit them.
  void forget_folder(int parent, const std::string& name);

  // For an entry that is a symbolic link: whether the link, followed to
  // its end, stays inside the working directory.
  bool link_stays_inside(const Resolved& r) const;

 private:
  // The names of one folder by their folded form, kept in step with the
  // folder's modification time so that a lookup costs no folder scan.
  struct FolderNames {
    struct timespec mtime {};
    std::unordered_map<std::string, std::vector<std::string>> by_fold;
  };
  struct FolderKey {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderKey&) const = default;
  };
  struct FolderKeyHash {
    std::size_t operator()(const FolderKey& k) const {
      return std::hash<unsigned long long>()(static_cast<unsigned long long>(k.inode) * 31u +
                                             static_cast<unsigned long long>(k.device));
    }
  };

  FolderNames& names_of(int folder);
  FolderNames* cached(int folder, struct stat* st);

  std::string root_;
  std::string root_real_;
  UniqueFd root_fd_;
  std::unordered_map<FolderKey, FolderNames, FolderKeyHash> folders_;
};

}  // namespace docbase
