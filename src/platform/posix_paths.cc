/*
 * Turns a path written with either slash and in any case into an open folder descriptor plus the
 * name the entry has on disk. The path is cut into parts, and each folder part is looked up in a
 * cache of names and opened relative to the folder before it, without following links. The cache
 * is keyed by device and inode and trusted while the folder's modification time stands still. Code
 * that changes a folder reports it through the note functions, which keep the cached names and
 * time in step.
 */
#include "platform/posix_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

namespace docbase {

namespace {

std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      // Empty parts are dropped, so "\a//b/" gives "a" and "b".
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

bool is_within(const std::string& path, const std::string& root) {
  if (path == root || root == "/") return true;
  // The slash test keeps siblings out: with root "/srv/work", the path "/srv/work2" shares the
  // first 9 characters, but its next one is '2'.
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path[root.size()] == '/';
}

}  // namespace

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

// Does not wait: a lock held elsewhere gives false at once, as does any other error. An
// interrupting signal just causes another try.
bool lock_exclusive_now(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

UniqueFd open_folder_path(const std::string& path, int flags) {
  UniqueFd whole(::open(path.c_str(), flags | O_DIRECTORY | O_CLOEXEC));
  if (whole.valid() || errno != ENAMETOOLONG) return whole;
  // Too long for one call: from the top, one folder at a time.
  UniqueFd folder(::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  const std::vector<std::string> parts = split(path);
  for (std::size_t i = 0; i < parts.size() && folder.valid(); ++i) {
    // Folders on the way are opened with O_PATH, which needs no read permission on them. The
    // caller's flags apply to the last part.
    const int step_flags = i + 1 == parts.size() ? flags : O_PATH;
    // openat runs before reset closes the old descriptor, so the parent is still open while its
    // child is looked up.
    folder.reset(::openat(folder.get(), parts[i].c_str(), step_flags | O_DIRECTORY | O_CLOEXEC));
  }
  return folder;
}

PathResolver::PathResolver(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  root_fd_ = open_folder_path(root_, O_PATH);
  if (!root_fd_.valid()) throw std::system_error(errno, std::generic_category(), root_);
  // realpath fails on a root too long for one call; the path as given then stands in for it.
  char* real = ::realpath(root_.c_str(), nullptr);
  root_real_ = real ? real : root_;
  std::free(real);
}

// With root "/srv/work", "/SRV/Work/in\a.txt" leaves the parts "in" and "a.txt". The folder
// descriptor in the result is borrowed from the resolver's root or from the result's own owned, so
// it must not outlive them.
Resolved PathResolver::resolve(std::string_view path) {
  Resolved r;
  r.folder = root_fd_.get();
  r.host = root_;
  std::vector<std::string> parts = split(path);
  if (!path.empty() && (path.front() == '/' || path.front() == '\\')) {
    // An absolute path must lie inside the working directory, whose own
    // components are matched ignoring case too.
    const std::vector<std::string> root_parts = split(root_);
    if (parts.size() < root_parts.size()) {
      r.status = FsStatus::not_allowed;
      return r;
    }
    for (std::size_t i = 0; i < root_parts.size(); ++i) {
      if (fold_ascii(parts[i]) != fold_ascii(root_parts[i])) {
        r.status = FsStatus::not_allowed;
        return r;
      }
    }
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(root_parts.size()));
  }
  std::vector<std::string> clean;
  for (auto& part : parts) {
    if (part == ".") continue;
    // Refused even where it would stay inside, as in "a/../b".
    if (part == "..") {
      r.status = FsStatus::not_allowed;
      return r;
    }
    clean.push_back(std::move(part));
  }
  if (clean.empty()) {
    // The working directory itself.
    r.exists = true;
    r.name = ".";
    return r;
  }
  for (std::size_t i = 0; i + 1 < clean.size(); ++i) {
    const std::string name = match(r.folder, clean[i]);
    if (name.empty()) {
      r.status = FsStatus::path_not_found;
      return r;
    }
    UniqueFd next(::openat(r.folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!next.valid() || ::fstat(next.get(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      // A folder on the way that is a link is never passed through.
      struct stat entry {};
      if (::fstatat(r.folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(entry.st_mode)) {
        r.through_link = true;
        r.status = FsStatus::not_allowed;
      } else {
        r.status = FsStatus::path_not_found;
      }
      return r;
    }
    r.owned = std::move(next);
    r.folder = r.owned.get();
    r.host += "/" + name;
    r.relative += (r.relative.empty() ? "" : "/") + name;
  }
  const std::string name = match(r.folder, clean.back());
  // A missing last name is no error: the name is kept as asked, so that a caller can create it. A
  // link here is not followed or refused either; link_stays_inside judges that.
  r.exists = !name.empty();
  r.name = r.exists ? name : clean.back();
  r.host += "/" + r.name;
  r.relative += (r.relative.empty() ? "" : "/") + r.name;
  return r;
}

bool PathResolver::link_stays_inside(const Resolved& r) const {
  char* real = ::realpath(r.host.c_str(), nullptr);
  // A link whose target is missing cannot be resolved and counts as outside.
  if (real == nullptr) return false;
  const bool inside = is_within(real, root_real_);
  std::free(real);
  return inside;
}

PathResolver::FolderNames* PathResolver::cached(int folder, struct stat* st) {
  if (::fstat(folder, st) != 0) return nullptr;
  // Creates an empty entry for a folder not seen before; a time of zero seconds marks it as
  // unread.
  return &folders_[FolderKey{st->st_dev, st->st_ino}];
}

PathResolver::FolderNames& PathResolver::names_of(int folder) {
  static FolderNames none;
  struct stat st {};
  FolderNames* names = cached(folder, &st);
  if (names == nullptr) {
    none = FolderNames{};
    return none;
  }
  if (st.st_mtim.tv_sec == names->mtime.tv_sec && st.st_mtim.tv_nsec == names->mtime.tv_nsec &&
      names->mtime.tv_sec != 0) {
    return *names;
  }
  names->by_fold.clear();
  // The time was taken before the names are read, so a change during the reading that moves it
  // leads to a fresh reading next time.
  names->mtime = st.st_mtim;
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return *names;
  if (DIR* dir = ::fdopendir(fd)) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      names->by_fold[fold_ascii(name)].push_back(name);
    }
    ::closedir(dir);
  } else {
    ::close(fd);
  }
  return *names;
}

void PathResolver::note_added(int folder, const std::string& name) {
  struct stat st {};
  FolderNames* names = cached(folder, &st);
  // An unread folder is left alone: stamping it with a time would make a single name pass for the
  // full listing.
  if (names == nullptr || names->mtime.tv_sec == 0) return;
  auto& list = names->by_fold[fold_ascii(name)];
  bool known = false;
  for (const auto& n : list) known = known || n == name;
  if (!known) list.push_back(name);
  // Taking over the new time spares a full reading after each file created, so call this after the
  // change on disk.
  names->mtime = st.st_mtim;
}

void PathResolver::note_removed(int folder, const std::string& name) {
  struct stat st {};
  FolderNames* names = cached(folder, &st);
  if (names == nullptr || names->mtime.tv_sec == 0) return;
  auto found = names->by_fold.find(fold_ascii(name));
  if (found != names->by_fold.end()) {
    // Other spellings that differ in case stay listed.
    std::erase(found->second, name);
    if (found->second.empty()) names->by_fold.erase(found);
  }
  names->mtime = st.st_mtim;
}

// Call this while the entry still exists, since its inode is found through the name.
void PathResolver::forget_folder(int parent, const std::string& name) {
  struct stat st {};
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    folders_.erase(FolderKey{st.st_dev, st.st_ino});
  }
}

// An exact spelling wins, otherwise the smallest in byte order: "readme.txt" finds "README.txt"
// before "Readme.txt", whatever order the folder was read in. An empty result means no match.
std::string PathResolver::match(int folder, std::string_view component) {
  FolderNames& names = names_of(folder);
  auto it = names.by_fold.find(fold_ascii(component));
  if (it == names.by_fold.end() || it->second.empty()) return {};
  const std::string* best = nullptr;
  for (const auto& name : it->second) {
    if (name == component) return name;
    if (best == nullptr || name < *best) best = &name;
  }
  return *best;
}

}  // namespace docbase
