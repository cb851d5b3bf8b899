// The working directory on a POSIX file system, seen the way the program's
// Windows heritage expects: backslash-separated names, ASCII case ignored,
// and nothing reachable outside the working directory.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unordered_map>

#include "platform/command_interpreter.h"
#include "platform/posix_env.h"

namespace docbase {

namespace {

std::string fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string error_text(int error) { return std::strerror(error); }

bool is_within(const std::string& path, const std::string& root) {
  if (path == root) return true;
  if (root == "/") return true;
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path[root.size()] == '/';
}

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, std::uint64_t size) : fd_(fd), remaining_(size) {}
  ~PosixInputFile() override { ::close(fd_); }
  std::size_t read(char* buf, std::size_t n) override {
    if (remaining_ == 0) return 0;
    if (n > remaining_) n = static_cast<std::size_t>(remaining_);
    while (true) {
      const ssize_t got = ::read(fd_, buf, n);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        remaining_ = 0;  // an unreadable rest reads as the end
        return 0;
      }
      remaining_ -= static_cast<std::uint64_t>(got);
      return static_cast<std::size_t>(got);
    }
  }

 private:
  int fd_;
  std::uint64_t remaining_;
};

class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void write(std::string_view bytes) override {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t put = ::write(fd_, p, left);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw WriteFailure(name_, error_text(put < 0 ? errno : ENOSPC));
      p += put;
      left -= static_cast<std::size_t>(put);
    }
  }
  void close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw WriteFailure(name_, error_text(errno));
  }

 private:
  int fd_;
  std::string name_;
};

// The names of one folder by their folded form, kept in step with the
// folder's modification time so that a lookup costs no folder scan.
struct FolderNames {
  struct timespec mtime {};
  std::unordered_map<std::string, std::vector<std::string>> by_fold;
};

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    char* real = ::realpath(root_.c_str(), nullptr);
    root_real_ = real ? real : root_;
    std::free(real);
  }

  std::unique_ptr<InputFile> open_read(std::string_view path) override {
    const Resolved r = resolve(path);
    if (r.status != FsStatus::ok || !r.exists || !confined(r.host)) return nullptr;
    const int fd = ::open(r.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixInputFile>(fd, static_cast<std::uint64_t>(st.st_size));
  }

  std::unique_ptr<OutputFile> open_write(std::string_view path, bool append) override {
    FsStatus status = FsStatus::ok;
    auto file = try_open_write(path, append, &status);
    if (!file) throw WriteFailure(std::string(path), describe(status));
    return file;
  }

  std::unique_ptr<OutputFile> try_open_write(std::string_view path, bool append,
                                             FsStatus* status) override {
    const Resolved r = resolve(path);
    *status = r.status;
    // Only a missing folder fails the way a command fails; a file that
    // cannot be created for any other reason (outside the working
    // directory, no room, no permission) stops the run.
    if (r.status == FsStatus::path_not_found) return nullptr;
    if (r.status != FsStatus::ok || (r.exists && !confined(r.host))) {
      throw WriteFailure(std::string(path), describe(FsStatus::not_allowed));
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(r.host.c_str(), flags, 0644);
    if (fd < 0) {
      const int error = errno;
      if (error != ENOENT && error != ENOTDIR) throw WriteFailure(std::string(path), error_text(error));
      *status = FsStatus::path_not_found;
      return nullptr;
    }
    if (!r.exists) note_added(r.parent, r.name);
    return std::make_unique<PosixOutputFile>(fd, std::string(path));
  }

  FsStatus list(std::string_view folder, std::vector<DirEntry>* entries) override {
    std::vector<LeftOutEntry> left_out;
    return scan(folder, entries, &left_out);
  }

  FsStatus list_left_out(std::string_view folder, std::vector<LeftOutEntry>* entries) override {
    std::vector<DirEntry> listed;
    return scan(folder, &listed, entries);
  }

  FolderState folder_state(std::string_view path, bool for_writing) override {
    const Resolved r = resolve(path);
    if (r.status == FsStatus::not_allowed) return FolderState::points_out;
    if (r.status != FsStatus::ok || !r.exists) return FolderState::missing;
    struct stat st {};
    if (::stat(r.host.c_str(), &st) != 0) {
      return link_leads_out(r.host) ? FolderState::points_out : FolderState::not_a_folder;
    }
    if (!confined(r.host)) return FolderState::points_out;
    if (!S_ISDIR(st.st_mode)) return FolderState::not_a_folder;
    const int wanted = R_OK | X_OK | (for_writing ? W_OK : 0);
    if (::access(r.host.c_str(), wanted) != 0) return FolderState::denied;
    return FolderState::usable;
  }

  std::optional<DirEntry> stat(std::string_view path) override {
    const Resolved r = resolve(path);
    if (r.status != FsStatus::ok || !r.exists) return std::nullopt;
    DirEntry entry;
    entry.name = r.name;
    if (!describe_entry(r.host, &entry)) return std::nullopt;
    return entry;
  }

  FsStatus make_dir(std::string_view path) override {
    const Resolved r = resolve(path);
    if (r.status != FsStatus::ok) return r.status;
    if (r.exists) return FsStatus::already_exists;
    if (::mkdir(r.host.c_str(), 0755) != 0) return from_errno(errno);
    note_added(r.parent, r.name);
    return FsStatus::ok;
  }

  FsStatus remove_dir(std::string_view path) override {
    const Resolved r = resolve(path);
    if (r.status != FsStatus::ok) return r.status;
    if (!r.exists) return FsStatus::file_not_found;
    if (!confined(r.host)) return FsStatus::not_allowed;
    struct stat st {};
    if (::lstat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FsStatus::not_allowed;
    if (::rmdir(r.host.c_str()) != 0) return from_errno(errno);
    note_removed(r.parent, r.name);
    return FsStatus::ok;
  }

  FsStatus remove_file(std::string_view path) override {
    const Resolved r = resolve(path);
    if (r.status != FsStatus::ok) return r.status;
    if (!r.exists) return FsStatus::file_not_found;
    struct stat st {};
    if (::lstat(r.host.c_str(), &st) != 0) return FsStatus::file_not_found;
    if (S_ISDIR(st.st_mode)) return FsStatus::not_allowed;
    // unlink removes a symbolic link itself, never what it points to.
    if (::unlink(r.host.c_str()) != 0) return from_errno(errno);
    note_removed(r.parent, r.name);
    return FsStatus::ok;
  }

  FsStatus rename(std::string_view path, std::string_view new_name) override {
    const Resolved from = resolve(path);
    if (from.status != FsStatus::ok) return from.status;
    if (!from.exists) return FsStatus::file_not_found;
    if (new_name.empty() || new_name.find_first_of("/\\") != std::string_view::npos ||
        new_name == "." || new_name == "..") {
      return FsStatus::not_allowed;
    }
    const std::string existing = match(from.parent, new_name);
    if (!existing.empty() && existing != from.name) return FsStatus::already_exists;
    const std::string target = from.parent + "/" + std::string(new_name);
    if (::rename(from.host.c_str(), target.c_str()) != 0) return from_errno(errno);
    note_removed(from.parent, from.name);
    note_added(from.parent, std::string(new_name));
    return FsStatus::ok;
  }

  FsStatus copy_file(std::string_view from_path, std::string_view to_path) override {
    const Resolved from = resolve(from_path);
    if (from.status != FsStatus::ok) return from.status;
    if (!from.exists) return FsStatus::file_not_found;
    if (!confined(from.host)) return FsStatus::not_allowed;
    const Resolved to = resolve(to_path);
    if (to.status == FsStatus::path_not_found) return to.status;
    // A target that cannot be created stops the run, as any failed write.
    if (to.status != FsStatus::ok || (to.exists && !confined(to.host))) {
      throw WriteFailure(std::string(to_path), describe(FsStatus::not_allowed));
    }
    if (to.exists && same_file(from.host, to.host)) return FsStatus::ok;
    const int in = ::open(from.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FsStatus::file_not_found;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(in);
      return FsStatus::not_allowed;
    }
    const int out = ::open(to.host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
      const int error = errno;
      ::close(in);
      if (error == ENOENT || error == ENOTDIR) return FsStatus::path_not_found;
      throw WriteFailure(std::string(to_path), error_text(error));
    }
    if (!to.exists) note_added(to.parent, to.name);
    PosixOutputFile target(out, std::string(to_path));
    std::string buffer(1 << 16, '\0');
    while (true) {
      const ssize_t got = ::read(in, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        ::close(in);
        return FsStatus::io_error;
      }
      if (got == 0) break;
      try {
        target.write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
      } catch (...) {
        ::close(in);
        throw;
      }
    }
    ::close(in);
    target.close();
    return FsStatus::ok;
  }

  FsStatus link_file(std::string_view from_path, std::string_view to_path) override {
    const Resolved from = resolve(from_path);
    if (from.status != FsStatus::ok) return from.status;
    if (!from.exists || !confined(from.host)) return FsStatus::file_not_found;
    struct stat st {};
    if (::lstat(from.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FsStatus::not_allowed;
    const Resolved to = resolve(to_path);
    if (to.status != FsStatus::ok) return to.status;
    if (!confined(to.parent)) return FsStatus::not_allowed;
    if (to.exists) {
      if (same_file(from.host, to.host)) return FsStatus::ok;
      struct stat target {};
      if (::lstat(to.host.c_str(), &target) != 0 || S_ISDIR(target.st_mode)) {
        return FsStatus::not_allowed;
      }
      if (::unlink(to.host.c_str()) != 0) return from_errno(errno);
      note_removed(to.parent, to.name);
    }
    if (::link(from.host.c_str(), to.host.c_str()) != 0) return FsStatus::not_allowed;
    note_added(to.parent, to.name);
    return FsStatus::ok;
  }

  std::string working_directory() override { return root_; }

  std::string host_path(std::string_view path) override { return resolve(path).host; }

 private:
  struct Resolved {
    FsStatus status = FsStatus::ok;
    bool exists = false;
    std::string host;    // the host path of the target (as given when new)
    std::string parent;  // the host path of its folder
    std::string name;    // its name on disk (as given when new)
  };

  static std::string describe(FsStatus status) {
    switch (status) {
      case FsStatus::path_not_found: return "The system cannot find the path specified.";
      case FsStatus::not_allowed: return "Access is denied.";
      case FsStatus::already_exists: return "The file exists.";
      default: return "The file cannot be created.";
    }
  }

  static FsStatus from_errno(int error) {
    switch (error) {
      case ENOENT: return FsStatus::path_not_found;
      case EEXIST: return FsStatus::already_exists;
      case ENOTEMPTY: return FsStatus::not_empty;
      case EACCES:
      case EPERM:
      case EISDIR:
      case ENOTDIR: return FsStatus::not_allowed;
      default: return FsStatus::io_error;
    }
  }

  static bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
  }

  // Size, time and kind of a host path, following a link when it leads
  // somewhere; false when nothing is there.
  static bool describe_entry(const std::string& host, DirEntry* entry) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0 && ::lstat(host.c_str(), &st) != 0) return false;
    entry->is_dir = S_ISDIR(st.st_mode);
    entry->size = entry->is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
    entry->mtime = static_cast<std::int64_t>(st.st_mtime);
    return true;
  }

  // The entries of a folder, split into those a listing shows and those it
  // leaves out. The input folder is read in listing order, so that of names
  // equal ignoring case the first is the one listed.
  FsStatus scan(std::string_view folder, std::vector<DirEntry>* listed,
                std::vector<LeftOutEntry>* left_out) {
    listed->clear();
    left_out->clear();
    const Resolved r = resolve(folder);
    if (r.status != FsStatus::ok) return r.status;
    if (!r.exists) return FsStatus::path_not_found;
    if (!confined(r.host)) return FsStatus::not_allowed;
    DIR* dir = ::opendir(r.host.c_str());
    if (dir == nullptr) return FsStatus::path_not_found;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);

    const bool input_folder = is_input_folder(r.host);
    if (input_folder) std::sort(names.begin(), names.end(), listing_less);
    std::unordered_map<std::string, std::string> first_by_fold;
    for (auto& name : names) {
      DirEntry entry;
      if (!describe_entry(r.host + "/" + name, &entry)) continue;
      LeftOutEntry out;
      bool kept = true;
      if (!windows_name_allowed(name)) {
        out.reason = LeftOutReason::windows_name;
        kept = false;
      } else if (input_folder && name.size() > kMaxInputNameBytes) {
        out.reason = LeftOutReason::too_long;
        kept = false;
      } else if (input_folder) {
        const auto [first, inserted] = first_by_fold.emplace(fold(name), name);
        if (!inserted) {
          out.reason = LeftOutReason::case_twin;
          out.twin = first->second;
          kept = false;
        }
      }
      if (kept) {
        entry.name = std::move(name);
        listed->push_back(std::move(entry));
      } else {
        out.name = std::move(name);
        out.is_dir = entry.is_dir;
        left_out->push_back(std::move(out));
      }
    }
    return FsStatus::ok;
  }

  bool is_input_folder(const std::string& host) {
    const Resolved input = resolve(kInputFolder);
    return input.status == FsStatus::ok && input.exists && input.host == host;
  }

  // For a link whose target does not exist: whether that target lies
  // outside the working directory.
  bool link_leads_out(const std::string& host) const {
    std::error_code error;
    std::filesystem::path target = std::filesystem::read_symlink(host, error);
    if (error) return false;
    if (target.is_relative()) target = std::filesystem::path(host).parent_path() / target;
    const std::filesystem::path where = std::filesystem::weakly_canonical(target, error);
    return error || !is_within(where.lexically_normal().string(), root_real_);
  }

  // True when the host path, with every link followed, stays inside the
  // working directory.
  bool confined(const std::string& host) const {
    struct stat st {};
    if (::lstat(host.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) return true;
    char* real = ::realpath(host.c_str(), nullptr);
    if (real == nullptr) return false;
    const bool inside = is_within(real, root_real_);
    std::free(real);
    return inside;
  }

  FolderNames& names_of(const std::string& folder) {
    struct stat st {};
    FolderNames& names = folders_[folder];
    if (::stat(folder.c_str(), &st) != 0) {
      names = FolderNames{};
      return names;
    }
    if (st.st_mtim.tv_sec == names.mtime.tv_sec && st.st_mtim.tv_nsec == names.mtime.tv_nsec &&
        names.mtime.tv_sec != 0) {
      return names;
    }
    names.by_fold.clear();
    names.mtime = st.st_mtim;
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        names.by_fold[fold(name)].push_back(name);
      }
      ::closedir(dir);
    }
    return names;
  }

  void refresh_mtime(const std::string& folder, FolderNames& names) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) names.mtime = st.st_mtim;
  }

  void note_added(const std::string& folder, const std::string& name) {
    auto it = folders_.find(folder);
    if (it == folders_.end()) return;
    auto& list = it->second.by_fold[fold(name)];
    for (const auto& n : list) {
      if (n == name) return;
    }
    list.push_back(name);
    refresh_mtime(folder, it->second);
  }

  void note_removed(const std::string& folder, const std::string& name) {
    auto it = folders_.find(folder);
    if (it == folders_.end()) return;
    auto found = it->second.by_fold.find(fold(name));
    if (found != it->second.by_fold.end()) {
      auto& list = found->second;
      for (auto n = list.begin(); n != list.end(); ++n) {
        if (*n == name) {
          list.erase(n);
          break;
        }
      }
      if (list.empty()) it->second.by_fold.erase(found);
    }
    refresh_mtime(folder, it->second);
  }

  // The name on disk that a component names in a folder: the exact name
  // when present, else the smallest of the names equal ignoring case.
  std::string match(const std::string& folder, std::string_view component) {
    FolderNames& names = names_of(folder);
    auto it = names.by_fold.find(fold(component));
    if (it == names.by_fold.end() || it->second.empty()) return {};
    const std::string* best = nullptr;
    for (const auto& name : it->second) {
      if (name == component) return name;
      if (best == nullptr || name < *best) best = &name;
    }
    return *best;
  }

  static std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
      if (c == '\\' || c == '/') {
        if (!part.empty()) parts.push_back(std::move(part));
        part.clear();
      } else {
        part += c;
      }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
  }

  Resolved resolve(std::string_view path) {
    Resolved r;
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
        if (fold(parts[i]) != fold(root_parts[i])) {
          r.status = FsStatus::not_allowed;
          return r;
        }
      }
      parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(root_parts.size()));
    }
    std::vector<std::string> clean;
    for (auto& part : parts) {
      if (part == ".") continue;
      if (part == "..") {
        r.status = FsStatus::not_allowed;
        return r;
      }
      clean.push_back(std::move(part));
    }
    std::string folder = root_;
    if (clean.empty()) {
      r.exists = true;
      r.host = root_;
      r.parent = root_;
      return r;
    }
    for (std::size_t i = 0; i + 1 < clean.size(); ++i) {
      const std::string name = match(folder, clean[i]);
      if (name.empty()) {
        r.status = FsStatus::path_not_found;
        return r;
      }
      const std::string next = folder + "/" + name;
      struct stat st {};
      if (::stat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        r.status = FsStatus::path_not_found;
        return r;
      }
      if (!confined(next)) {
        r.status = FsStatus::not_allowed;
        return r;
      }
      folder = next;
    }
    r.parent = folder;
    const std::string name = match(folder, clean.back());
    r.exists = !name.empty();
    r.name = r.exists ? name : clean.back();
    r.host = folder + "/" + r.name;
    return r;
  }

  std::string root_;
  std::string root_real_;
  std::unordered_map<std::string, FolderNames> folders_;
};

class PosixClock : public Clock {
 public:
  LocalTime now() override {
    const std::time_t t = std::time(nullptr);
    struct tm parts {};
    ::localtime_r(&t, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec};
  }
};

}  // namespace

std::unique_ptr<FileSystem> make_posix_file_system(const std::string& root) {
  return std::make_unique<PosixFileSystem>(root);
}

std::unique_ptr<Clock> make_posix_clock() { return std::make_unique<PosixClock>(); }

std::string current_directory() {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  return error ? std::string(".") : path.string();
}

bool windows_name_allowed(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32) return false;
    switch (c) {
      case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
        return false;
      default:
        break;
    }
  }
  return true;
}

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace docbase
