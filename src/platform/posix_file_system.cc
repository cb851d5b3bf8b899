// The working directory on a POSIX file system, seen the way the program's
// Windows heritage expects: backslash-separated names, ASCII case ignored,
// and nothing reachable outside the working directory.
//
// Every operation acts relative to a descriptor of the folder that holds
// its file (posix_paths.h) and never follows a link when it writes,
// deletes or renames: a file written is a new file, so an existing link or
// a file that shares its data with another name is replaced, never written
// into.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/posix_env.h"
#include "platform/posix_paths.h"

namespace docbase {

namespace {

std::string error_text(int error) { return std::strerror(error); }

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), remaining_(size) {}
  std::size_t read(char* buf, std::size_t n) override {
    if (remaining_ == 0) return 0;
    if (n > remaining_) n = static_cast<std::size_t>(remaining_);
    while (true) {
      const ssize_t got = ::read(fd_.get(), buf, n);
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
  UniqueFd fd_;
  std::uint64_t remaining_;
};

class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(UniqueFd fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}
  void write(std::string_view bytes) override {
    if (direct_) set_direct(false);
    write_all(bytes);
  }
  // With O_DIRECT the data goes from the caller's memory to the disk
  // without being copied into the page cache. A file system that refuses
  // it, or a write it refuses, leaves the file to ordinary writing.
  void write_past_cache(std::string_view bytes) override {
    const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
    const bool whole_blocks = at % kPastCacheBlock == 0 && bytes.size() % kPastCacheBlock == 0;
    if (!whole_blocks || direct_refused_ || (!direct_ && !set_direct(true))) {
      write(bytes);
      return;
    }
    int error = 0;
    const std::size_t done = write_some(bytes, &error);
    if (done < bytes.size()) {
      // Refused, or cut short: the rest as ordinary writing, which reports
      // a real failure (a full disk) itself.
      if (error == EINVAL) direct_refused_ = true;
      write(bytes.substr(done));
    }
  }
  void close() override {
    if (!fd_.valid()) return;
    if (::close(fd_.release()) != 0 && errno != EINTR) throw WriteFailure(name_, error_text(errno));
  }
  // Hands the descriptor back, open.
  UniqueFd release() { return std::move(fd_); }

 private:
  bool set_direct(bool on) {
    const int flags = ::fcntl(fd_.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd_.get(), F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) != 0) {
      if (on) direct_refused_ = true;
      return false;
    }
    direct_ = on;
    return true;
  }
  // Writes as much as the system takes: the bytes written, and the error
  // that stopped it short (a write of nothing counts as a full disk).
  std::size_t write_some(std::string_view bytes, int* error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        *error = put < 0 ? errno : ENOSPC;
        break;
      }
      done += static_cast<std::size_t>(put);
    }
    return done;
  }
  void write_all(std::string_view bytes) {
    int error = 0;
    if (write_some(bytes, &error) < bytes.size()) throw WriteFailure(name_, error_text(error));
  }

  UniqueFd fd_;
  std::string name_;
  bool direct_ = false;          // O_DIRECT is on
  bool direct_refused_ = false;  // the system would not write this file past its cache
};

// Copies what can be read from in to out; false when a read fails.
bool copy_bytes(int in, OutputFile& out) {
  std::string buffer(1 << 16, '\0');
  while (true) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    out.write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
}

bool lstat_at(const Resolved& r, struct stat* st) {
  return ::fstatat(r.folder, r.name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool same_entry(const Resolved& a, const Resolved& b) {
  struct stat fa {}, fb {};
  return a.name == b.name && ::fstat(a.folder, &fa) == 0 && ::fstat(b.folder, &fb) == 0 &&
         fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino;
}

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::string root) : paths_(std::move(root)) {}

  std::unique_ptr<InputFile> open_read(std::string_view path) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Resolved r = paths_.resolve(path);
    if (r.status != FsStatus::ok || !r.exists) return nullptr;
    struct stat st {};
    UniqueFd fd = open_for_reading(r, &st, nullptr);
    if (!fd.valid()) return nullptr;
    return std::make_unique<PosixInputFile>(std::move(fd), static_cast<std::uint64_t>(st.st_size));
  }

  std::unique_ptr<OutputFile> open_write(std::string_view path, bool append) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    FsStatus status = FsStatus::ok;
    auto file = try_open_write(path, append, &status);
    if (!file) throw WriteFailure(std::string(path), describe(status));
    return file;
  }

  std::unique_ptr<OutputFile> try_open_write(std::string_view path, bool append,
                                             FsStatus* status) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Resolved r = paths_.resolve(path);
    *status = r.status;
    // Only a missing folder fails the way a command fails; a file that
    // cannot be created for any other reason (outside the working
    // directory, through a link, no room, no permission) stops the run.
    if (r.status == FsStatus::path_not_found) return nullptr;
    if (r.status != FsStatus::ok) {
      throw WriteFailure(std::string(path), describe(FsStatus::not_allowed));
    }
    UniqueFd fd = append ? open_for_appending(r, path) : create_new(r, path);
    if (!fd.valid()) {
      *status = FsStatus::path_not_found;
      return nullptr;
    }
    return std::make_unique<PosixOutputFile>(std::move(fd), std::string(path));
  }

  FsStatus list(std::string_view folder, std::vector<DirEntry>* entries) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<LeftOutEntry> left_out;
    return scan(folder, entries, &left_out);
  }

  FsStatus list_left_out(std::string_view folder, std::vector<LeftOutEntry>* entries) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<DirEntry> listed;
    return scan(folder, &listed, entries);
  }

  FolderState folder_state(std::string_view path, bool for_writing) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Resolved r = paths_.resolve(path);
    if (r.through_link) return FolderState::link;
    if (r.status == FsStatus::not_allowed) return FolderState::denied;
    if (r.status != FsStatus::ok || !r.exists) return FolderState::missing;
    struct stat st {};
    if (!lstat_at(r, &st)) return FolderState::missing;
    if (S_ISLNK(st.st_mode)) return FolderState::link;
    if (!S_ISDIR(st.st_mode)) return FolderState::not_a_folder;
    const int wanted = R_OK | X_OK | (for_writing ? W_OK : 0);
    if (::faccessat(r.folder, r.name.c_str(), wanted, 0) != 0) return FolderState::denied;
    return FolderState::usable;
  }

  std::optional<DirEntry> stat(std::string_view path) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Resolved r = paths_.resolve(path);
    if (r.status != FsStatus::ok || !r.exists) return std::nullopt;
    DirEntry entry;
    entry.name = r.name;
    if (!describe_entry(r.folder, r.name, &entry, nullptr)) return std::nullopt;
    return entry;
  }

  FsStatus make_dir(std::string_view path) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Resolved r = paths_.resolve(path);
    if (r.status != FsStatus::ok) return r.status;
    if (r.exists) return FsStatus::already_exists;
    if (::mkdirat(r.folder, r.name.c_str(), 0755) != 0) return from_errno(errno);
    paths_.note_added(r.folder, r.name);
    return FsStatus::ok;
  }

  FsStatus remove_dir(std::string_view path) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Resolved r = paths_.resolve(path);
    if (r.status != FsStatus::ok) return r.status;
    if (!r.exists) return FsStatus::file_not_found;
    struct stat st {};
    if (r.name == "." || !lstat_at(r, &st) || !S_ISDIR(st.st_mode)) return FsStatus::not_allowed;
    paths_.forget_folder(r.folder, r.name);
    if (::unlinkat(r.folder, r.name.c_str(), AT_REMOVEDIR) != 0) return from_errno(errno);
    paths_.note_removed(r.folder, r.name);
    return FsStatus::ok;
  }

  FsStatus remove_file(std::string_view path) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Resolved r = paths_.resolve(path);
    if (r.status != FsStatus::ok) return r.status;
    if (!r.exists) return FsStatus::file_not_found;
    struct stat st {};
    if (!lstat_at(r, &st)) return FsStatus::file_not_found;
    if (S_ISDIR(st.st_mode)) return FsStatus::not_allowed;
    // A link is removed itself, never what it points to.
    if (::unlinkat(r.folder, r.name.c_str(), 0) != 0) return from_errno(errno);
    paths_.note_removed(r.folder, r.name);
    return FsStatus::ok;
  }

  FsStatus rename(std::string_view path, std::string_view new_name) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Resolved from = paths_.resolve(path);
    if (from.status != FsStatus::ok) return from.status;
    if (!from.exists || from.name == ".") return FsStatus::file_not_found;
    if (new_name.empty() || new_name.find_first_of("/\\") != std::string_view::npos ||
        new_name == "." || new_name == "..") {
      return FsStatus::not_allowed;
    }
    const std::string existing = paths_.match(from.folder, new_name);
    if (!existing.empty() && existing != from.name) return FsStatus::already_exists;
    const std::string target(new_name);
    if (::renameat(from.folder, from.name.c_str(), from.folder, target.c_str()) != 0) {
      return from_errno(errno);
    }
    paths_.note_removed(from.folder, from.name);
    paths_.note_added(from.folder, target);
    return FsStatus::ok;
  }

  FsStatus copy_file(std::string_view from_path, std::string_view to_path) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Resolved from = paths_.resolve(from_path);
    if (from.status != FsStatus::ok) return from.status;
    if (!from.exists) return FsStatus::file_not_found;
    FsStatus refused = FsStatus::ok;
    struct stat st {};
    UniqueFd in = open_for_reading(from, &st, &refused);
    if (!in.valid()) return refused;
    const Resolved to = paths_.resolve(to_path);
    if (to.status == FsStatus::path_not_found) return to.status;
    // A target that cannot be created stops the run, as any failed write.
    if (to.status != FsStatus::ok) {
      throw WriteFailure(std::string(to_path), describe(FsStatus::not_allowed));
    }
    if (to.exists && same_entry(from, to)) return FsStatus::ok;
    UniqueFd out = create_new(to, to_path);
    if (!out.valid()) return FsStatus::path_not_found;
    PosixOutputFile target(std::move(out), std::string(to_path));
    if (!copy_bytes(in.get(), target)) return FsStatus::io_error;
    target.close();
    return FsStatus::ok;
  }

  FsStatus link_file(std::string_view from_path, std::string_view to_path) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Resolved from = paths_.resolve(from_path);
    if (from.status != FsStatus::ok) return from.status;
    if (!from.exists) return FsStatus::file_not_found;
    struct stat st {};
    if (!lstat_at(from, &st) || !S_ISREG(st.st_mode)) return FsStatus::not_allowed;
    const Resolved to = paths_.resolve(to_path);
    if (to.status != FsStatus::ok) return to.status;
    if (to.exists) {
      struct stat target {};
      if (!lstat_at(to, &target) || S_ISDIR(target.st_mode)) return FsStatus::not_allowed;
      if (target.st_dev == st.st_dev && target.st_ino == st.st_ino) return FsStatus::ok;
      if (::unlinkat(to.folder, to.name.c_str(), 0) != 0) return from_errno(errno);
      paths_.note_removed(to.folder, to.name);
    }
    if (::linkat(from.folder, from.name.c_str(), to.folder, to.name.c_str(), 0) != 0) {
      return FsStatus::not_allowed;
    }
    paths_.note_added(to.folder, to.name);
    return FsStatus::ok;
  }

  std::string working_directory() override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return paths_.root();
  }

  std::string host_path(std::string_view path) override {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return paths_.resolve(path).host;
  }

 private:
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

  // Opens an existing entry for reading, without waiting: a link only when
  // it leads to a file inside the working directory, and only a regular
  // file. Why it cannot be read goes to *refused when asked for.
  UniqueFd open_for_reading(const Resolved& r, struct stat* st, FsStatus* refused) {
    FsStatus why = FsStatus::ok;
    UniqueFd fd;
    struct stat entry {};
    if (!lstat_at(r, &entry)) {
      why = FsStatus::file_not_found;
    } else if (S_ISLNK(entry.st_mode) && !paths_.link_stays_inside(r)) {
      why = FsStatus::not_allowed;
    } else {
      fd.reset(::openat(r.folder, r.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      if (!fd.valid()) {
        why = errno == ENOENT ? FsStatus::file_not_found : FsStatus::not_allowed;
      } else if (::fstat(fd.get(), st) != 0 || !S_ISREG(st->st_mode)) {
        why = FsStatus::not_allowed;
        fd.reset();
      }
    }
    if (refused != nullptr) *refused = why;
    return fd;
  }

  // Makes the name a new, empty regular file: whatever entry bore it goes
  // first. Invalid when the folder has gone.
  UniqueFd create_new(const Resolved& r, std::string_view path) {
    struct stat st {};
    if (r.name == "." || (r.exists && lstat_at(r, &st) && S_ISDIR(st.st_mode))) {
      throw WriteFailure(std::string(path), error_text(EISDIR));
    }
    if (r.exists && ::unlinkat(r.folder, r.name.c_str(), 0) != 0 && errno != ENOENT) {
      throw WriteFailure(std::string(path), error_text(errno));
    }
    UniqueFd fd(::openat(r.folder, r.name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid()) {
      const int error = errno;
      if (error == ENOENT || error == ENOTDIR) return fd;
      throw WriteFailure(std::string(path), error_text(error));
    }
    paths_.note_added(r.folder, r.name);
    return fd;
  }

  // Opens a file at its end. Only a regular file without another name is
  // continued in place: one that shares its data is replaced by a copy of
  // itself first, and any other entry (a link, a FIFO, a device, a socket)
  // has no bytes of its own and gives way to a new empty file.
  UniqueFd open_for_appending(const Resolved& r, std::string_view path) {
    struct stat st {};
    if (!r.exists || r.name == "." || !lstat_at(r, &st) || !S_ISREG(st.st_mode)) {
      return create_new(r, path);
    }
    if (st.st_nlink > 1) return replace_by_own_copy(r, path);
    UniqueFd fd(::openat(r.folder, r.name.c_str(),
                         O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) throw WriteFailure(std::string(path), error_text(errno));
    return fd;
  }

  // The file's name given to a new file that takes a copy of its data,
  // open at its end: the other names keep the old data.
  UniqueFd replace_by_own_copy(const Resolved& r, std::string_view path) {
    UniqueFd in(::openat(r.folder, r.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid()) throw WriteFailure(std::string(path), error_text(errno));
    UniqueFd out = create_new(r, path);
    if (!out.valid()) throw WriteFailure(std::string(path), error_text(ENOENT));
    PosixOutputFile copy(std::move(out), std::string(path));
    if (!copy_bytes(in.get(), copy)) throw WriteFailure(std::string(path), error_text(EIO));
    return copy.release();
  }

  // Size, time and kind of an entry, following a link when it leads
  // somewhere; false when nothing is there. *regular: whether it is (or
  // leads to) a regular file; a link that leads nowhere counts as one.
  static bool describe_entry(int folder, const std::string& name, DirEntry* entry,
                             bool* regular) {
    struct stat st {};
    bool followed = ::fstatat(folder, name.c_str(), &st, 0) == 0;
    if (!followed && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    entry->is_dir = S_ISDIR(st.st_mode);
    entry->size = entry->is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
    entry->mtime = static_cast<std::int64_t>(st.st_mtime);
    if (regular != nullptr) *regular = !followed || S_ISREG(st.st_mode);
    return true;
  }

  // The entries of a folder, split into those a listing shows and those it
  // leaves out.
  FsStatus scan(std::string_view folder, std::vector<DirEntry>* listed,
                std::vector<LeftOutEntry>* left_out) {
    listed->clear();
    left_out->clear();
    const Resolved r = paths_.resolve(folder);
    if (r.status != FsStatus::ok) return r.status;
    if (!r.exists) return FsStatus::path_not_found;
    const int fd =
        ::openat(r.folder, r.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // A folder that is a link is never listed.
      struct stat st {};
      return lstat_at(r, &st) && S_ISLNK(st.st_mode) ? FsStatus::not_allowed
                                                     : FsStatus::path_not_found;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return FsStatus::path_not_found;
    }
    while (const dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      DirEntry entry;
      if (!describe_entry(::dirfd(dir), name, &entry, &entry.regular)) continue;
      if (windows_name_allowed(name)) {
        entry.name = std::move(name);
        listed->push_back(std::move(entry));
      } else {
        left_out->push_back(LeftOutEntry{std::move(name), entry.is_dir, entry.regular});
      }
    }
    ::closedir(dir);
    return FsStatus::ok;
  }

  // Threads of a run share the file system: one call at a time keeps the
  // resolver's folder names in step. Reading and writing an open file take
  // no lock.
  std::recursive_mutex mutex_;
  PathResolver paths_;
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

std::string fold_ascii(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

namespace {
// The first number in a file of the system's, or 0.
std::uint64_t number_in(const char* path, const char* after = "") {
  std::FILE* file = std::fopen(path, "re");
  if (file == nullptr) return 0;
  char line[256];
  std::uint64_t number = 0;
  const std::size_t skip = std::strlen(after);
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, after, skip) != 0) continue;
    number = std::strtoull(line + skip, nullptr, 10);
    break;
  }
  std::fclose(file);
  return number;
}
}  // namespace

std::uint64_t unwritten_data_limit() {
  if (const std::uint64_t bytes = number_in("/proc/sys/vm/dirty_background_bytes")) return bytes;
  const std::uint64_t percent = number_in("/proc/sys/vm/dirty_background_ratio");
  const std::uint64_t available_kib = number_in("/proc/meminfo", "MemAvailable:");
  return available_kib / 100 * percent * 1024;
}

}  // namespace docbase
