// The narrow interface between docbase and the operating system.
//
// Everything the program does to files, the console and the clock goes
// through these classes; PosixEnv (posix_env.h) is the one implementation
// for Linux, and tests may substitute their own console or clock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace docbase {

// Ends the program with the given exit status. Thrown by prompts and stops,
// caught by main(), so that every exit path unwinds and restores the console.
struct ProgramExit {
  int status;
};

// A write that failed (a file that cannot be created, a full disk, an I/O
// error). The run stops at once with one line naming the file and exit 1.
class WriteFailure : public std::runtime_error {
 public:
  WriteFailure(std::string path, const std::string& reason)
      : std::runtime_error(reason), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Outcome of a file-system operation, in the kinds the command interpreter
// reports.
enum class FsStatus {
  ok,
  file_not_found,   // the named file does not exist
  path_not_found,   // a folder on the way does not exist
  already_exists,   // the target name is taken
  not_empty,        // a folder to remove still holds entries
  not_allowed,      // outside the working directory, or refused by the system
  io_error,
};

struct DirEntry {
  std::string name;     // the name as stored on disk
  bool is_dir = false;
  // A regular file, or a link that leads to one (or nowhere): no folder,
  // FIFO, device or socket.
  bool regular = true;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // seconds since the epoch
};

// An entry that listings leave out: its name holds a byte below 32 or one
// of < > : " / \ | ? *, which the Windows file system cannot hold.
struct LeftOutEntry {
  std::string name;
  bool is_dir = false;
  bool regular = true;
};

// Whether a folder can serve the run.
enum class FolderState {
  usable,
  missing,       // nothing of that name
  not_a_folder,  // a file in its place
  link,          // a symbolic link, wherever it points, or a path through one
  denied,        // the system refuses to read (or write) in it, or it lies outside
};

// A file open for reading; at its end once the size it had when opened has
// been read.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to n bytes into buf; returns 0 at the end.
  virtual std::size_t read(char* buf, std::size_t n) = 0;
};

// A file open for writing or appending. Every failure throws WriteFailure.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  // Bytes of a large file that this run will not read again: a file system
  // may send them straight to the disk, past its cache, where copying them
  // into the cache would cost more than the disk's own writing. That needs
  // whole blocks of kPastCacheBlock bytes, starting at such a boundary both
  // in memory and in the file; other bytes, or a system that cannot, are
  // written as write() writes them.
  virtual void write_past_cache(std::string_view bytes) { write(bytes); }
  // Flushes and closes; throws WriteFailure when the data did not land.
  virtual void close() = 0;
};

// The block that write_past_cache() works in: a multiple of what disks
// take at once.
inline constexpr std::size_t kPastCacheBlock = 4096;

// The working directory, addressed by Windows-form relative paths
// ("txt_wrk\\a.txt"), with ASCII case ignored in every path component and
// every operation confined to the working directory: no path leads through
// a folder that is a link, and a file that is a link is read only when it
// leads to a file inside. An absolute path is accepted when it lies inside
// the working directory.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // nullptr when the file does not exist, cannot be read or is no regular
  // file. Opening never waits.
  virtual std::unique_ptr<InputFile> open_read(std::string_view path) = 0;
  // Writing never goes through a link: a new file replaces whatever entry
  // bears the name (a link or a file that shares its data with another
  // name, never written into). Appending continues a regular file that has
  // no other name; a file that shares its data is first replaced by a copy
  // of itself, and any other entry by a new empty file. A folder in the
  // way, or a file that cannot be created, throws WriteFailure.
  virtual std::unique_ptr<OutputFile> open_write(std::string_view path, bool append) = 0;
  // Like open_write, but reports a missing folder instead of throwing, for
  // the command interpreter's redirections. Every other failure (a target
  // outside the working directory, a full disk, no permission, an I/O
  // error) still throws WriteFailure.
  virtual std::unique_ptr<OutputFile> try_open_write(std::string_view path, bool append,
                                                     FsStatus* status) = 0;

  // The visible entries of a folder ("" is the working directory), in no
  // particular order. Names the Windows file system cannot hold are left out.
  virtual FsStatus list(std::string_view folder, std::vector<DirEntry>* entries) = 0;
  // The entries that list() leaves out of a folder, in no particular order.
  virtual FsStatus list_left_out(std::string_view folder, std::vector<LeftOutEntry>* entries) = 0;
  // Whether the folder a path names can be read, searched and (for_writing)
  // written in: a real folder of the working directory, no link.
  virtual FolderState folder_state(std::string_view path, bool for_writing) = 0;
  // What a path names: nullopt when nothing.
  virtual std::optional<DirEntry> stat(std::string_view path) = 0;

  virtual FsStatus make_dir(std::string_view path) = 0;
  virtual FsStatus remove_dir(std::string_view path) = 0;      // empty folders only
  virtual FsStatus remove_file(std::string_view path) = 0;     // never follows a link
  virtual FsStatus rename(std::string_view path, std::string_view new_name) = 0;  // same folder
  // Writes the target as open_write makes a new file. A target that cannot
  // be created for any reason but a missing folder throws WriteFailure, as
  // does a failed write.
  virtual FsStatus copy_file(std::string_view from, std::string_view to) = 0;
  // Gives a regular file a second name that shares its data, replacing a
  // file that bears the target name; not_allowed where the system cannot
  // (a folder or a link on either side), and the caller copies.
  virtual FsStatus link_file(std::string_view from, std::string_view to) = 0;

  // The working directory's absolute path, as the operating system gives it.
  virtual std::string working_directory() = 0;
  // The host path a Windows-form path resolves to (for messages and tests).
  virtual std::string host_path(std::string_view path) = 0;
};

// One poll of the keyboard.
struct KeyPoll {
  enum Kind { none, pressed, end_of_input } kind = none;
  std::string key;  // one byte, or a whole escape sequence
};

class Console {
 public:
  virtual ~Console() = default;
  virtual void write(std::string_view bytes) = 0;        // standard output
  virtual void write_error(std::string_view bytes) = 0;  // standard error
  virtual void clear() = 0;
  virtual int width() = 0;  // columns of a console line
  // Takes a key without waiting.
  virtual KeyPoll poll_key() = 0;
  // Pause between two polling cycles.
  virtual void pause() = 0;
  // One typed line, without its line end; nullopt at the end of input. When
  // input is not a terminal (so nothing echoed the line end), the console
  // writes the line end itself.
  virtual std::optional<std::string> read_line() = 0;
  virtual bool input_is_terminal() = 0;
};

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
};

// Hands every call on to another file system, so that a wrapper overrides
// only the calls it changes (a test's full disk, a refused folder). Every
// call of FileSystem is pure and forwarded here: a call added there and
// not here leaves this class abstract, and no wrapper compiles.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}
  FileSystem& target() const { return target_; }

  std::unique_ptr<InputFile> open_read(std::string_view path) override {
    return target_.open_read(path);
  }
  std::unique_ptr<OutputFile> open_write(std::string_view path, bool append) override {
    return target_.open_write(path, append);
  }
  std::unique_ptr<OutputFile> try_open_write(std::string_view path, bool append,
                                             FsStatus* status) override {
    return target_.try_open_write(path, append, status);
  }
  FsStatus list(std::string_view folder, std::vector<DirEntry>* entries) override {
    return target_.list(folder, entries);
  }
  FsStatus list_left_out(std::string_view folder, std::vector<LeftOutEntry>* entries) override {
    return target_.list_left_out(folder, entries);
  }
  FolderState folder_state(std::string_view path, bool for_writing) override {
    return target_.folder_state(path, for_writing);
  }
  std::optional<DirEntry> stat(std::string_view path) override { return target_.stat(path); }
  FsStatus make_dir(std::string_view path) override { return target_.make_dir(path); }
  FsStatus remove_dir(std::string_view path) override { return target_.remove_dir(path); }
  FsStatus remove_file(std::string_view path) override { return target_.remove_file(path); }
  FsStatus rename(std::string_view path, std::string_view new_name) override {
    return target_.rename(path, new_name);
  }
  FsStatus copy_file(std::string_view from, std::string_view to) override {
    return target_.copy_file(from, to);
  }
  FsStatus link_file(std::string_view from, std::string_view to) override {
    return target_.link_file(from, to);
  }
  std::string working_directory() override { return target_.working_directory(); }
  std::string host_path(std::string_view path) override { return target_.host_path(path); }

 private:
  FileSystem& target_;
};

// What the rest of the program sees of the operating system.
struct Env {
  FileSystem& fs;
  Console& console;
  Clock& clock;
};

}  // namespace docbase
