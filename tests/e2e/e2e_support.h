// Runs the built program the way a user would: in a directory of its own,
// with a txt_in folder, with given bytes on standard input and no terminal.
//
// Header only: every e2e test file includes it.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace docbase::e2e {

struct RunResult {
  int exit_status = -1;  // 128 + signal when killed by a signal
  bool timed_out = false;
  long max_rss_kib = 0;  // the child's peak resident memory
  std::string out;
  std::string err;
};

// The program as built.
inline std::string program_path() { return DOCBASE_PROGRAM_PATH; }
inline std::string program_file_name() {
  return std::filesystem::path(program_path()).filename().string();
}

namespace detail {

// Ignores SIGPIPE while alive, so that a program that ends before reading
// all its input does not take the test with it.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~IgnoreSigpipe() { sigaction(SIGPIPE, &saved_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction saved_ {};
};

inline void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace detail

// When to kill a run with SIGKILL: once its standard output holds a text,
// or once a path (relative to the run's directory) exists, and then after a
// pause. Empty conditions are not looked at.
struct KillPoint {
  std::string output;
  std::string path;
  std::chrono::milliseconds delay{0};
  std::string error{};  // a text on standard error
};

// How a run's process starts, beyond its directory and input.
struct ChildSetup {
  // Standard descriptors (0, 1, 2) closed when the program starts.
  std::vector<int> closed;
  // Started by the superuser: run as the user and group "nobody", so that
  // permissions bind. The directory must let that user in.
  bool as_nobody = false;
  // The arguments after argv[0].
  std::vector<std::string> args;
};

inline constexpr uid_t kNobody = 65534;

// A started run of the program: its process and the test's ends of its
// standard input, output and error.
struct StartedProcess {
  std::string dir;  // where it runs
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  int error = -1;
};

// Starts exec_path with argv[0] = argv0 in directory dir, in a session of
// its own (so with no controlling terminal). When gate is a descriptor, the
// child waits until it can read a byte from it before it becomes the
// program, so that several runs can start at one moment.
inline StartedProcess start_process(const std::string& dir, const std::string& exec_path,
                                    const std::string& argv0, const ChildSetup& setup = {},
                                    int gate = -1) {
  // A directory whose path is too long for one call is entered one folder
  // at a time.
  std::vector<std::string> steps;
  for (const auto& part : std::filesystem::path(dir)) {
    if (!part.empty() && part != "/") steps.push_back(part.string());
  }
  const bool drop = setup.as_nobody && ::geteuid() == 0;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  std::vector<std::string> arg_texts{argv0};
  arg_texts.insert(arg_texts.end(), setup.args.begin(), setup.args.end());
  std::vector<char*> argv;
  for (auto& text : arg_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    ::setsid();
    if (::chdir(dir.c_str()) != 0) {
      if (errno != ENAMETOOLONG || ::chdir("/") != 0) ::_exit(126);
      for (const auto& step : steps) {
        if (::chdir(step.c_str()) != 0) ::_exit(126);
      }
    }
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    for (const int fd : setup.closed) ::close(fd);
    if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(125);
    }
    if (gate >= 0) {
      char byte;
      while (::read(gate, &byte, 1) < 0 && errno == EINTR) {
      }
    }
    ::execv(exec_path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  return StartedProcess{dir, pid, in_pipe[1], out_pipe[0], err_pipe[0]};
}

// Feeds input to a started run and then closes its standard input,
// collects its output and error, and waits for it. A run that outlasts
// limit is killed, and so is one that reaches the kill point.
inline RunResult collect(StartedProcess started, const std::string& input,
                         std::chrono::milliseconds limit = std::chrono::seconds(120),
                         const KillPoint* kill_point = nullptr) {
  detail::IgnoreSigpipe ignore_sigpipe;
  const pid_t pid = started.pid;
  const std::string& dir = started.dir;
  int to_child = started.input;
  int from_out = started.output;
  int from_err = started.error;
  ::fcntl(to_child, F_SETFL, ::fcntl(to_child, F_GETFL) | O_NONBLOCK);

  RunResult result;
  std::size_t written = 0;
  if (input.empty()) detail::close_fd(to_child);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::optional<std::chrono::steady_clock::time_point> kill_at;
  bool kill_pending = kill_point != nullptr;
  // The kill point is looked for every millisecond until it is reached.
  auto look_for_kill_point = [&] {
    if (!kill_pending) return;
    const auto now = std::chrono::steady_clock::now();
    if (!kill_at) {
      std::error_code ignored;
      if ((!kill_point->output.empty() &&
           result.out.find(kill_point->output) != std::string::npos) ||
          (!kill_point->error.empty() &&
           result.err.find(kill_point->error) != std::string::npos) ||
          (!kill_point->path.empty() &&
           std::filesystem::exists(std::filesystem::path(dir) / kill_point->path, ignored))) {
        kill_at = now + kill_point->delay;
      }
    }
    if (kill_at && now >= *kill_at) {
      ::kill(pid, SIGKILL);
      kill_pending = false;
    }
  };
  char buffer[65536];
  while (from_out >= 0 || from_err >= 0) {
    look_for_kill_point();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      break;
    }
    if (kill_pending) left = std::min(left, std::chrono::milliseconds(1));
    pollfd fds[3];
    int count = 0;
    int out_index = -1, err_index = -1, in_index = -1;
    if (from_out >= 0) { out_index = count; fds[count++] = {from_out, POLLIN, 0}; }
    if (from_err >= 0) { err_index = count; fds[count++] = {from_err, POLLIN, 0}; }
    if (to_child >= 0) { in_index = count; fds[count++] = {to_child, POLLOUT, 0}; }
    int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    auto drain = [&](int index, int& fd, std::string& sink) {
      if (index < 0 || fds[index].revents == 0) return;
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        detail::close_fd(fd);
      }
    };
    drain(out_index, from_out, result.out);
    drain(err_index, from_err, result.err);
    if (in_index >= 0 && fds[in_index].revents != 0) {
      ssize_t n = ::write(to_child, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        detail::close_fd(to_child);  // the end of input
      }
    }
  }
  detail::close_fd(to_child);
  detail::close_fd(from_out);
  detail::close_fd(from_err);
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.max_rss_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_status = 128 + WTERMSIG(status);
  }
  return result;
}

// Runs exec_path with argv[0] = argv0 in directory dir, standard input fed
// from input and then closed, standard output and error collected (see
// start_process and collect).
inline RunResult run_process(const std::string& dir, const std::string& exec_path,
                             const std::string& argv0, const std::string& input,
                             std::chrono::milliseconds limit = std::chrono::seconds(120),
                             const KillPoint* kill_point = nullptr,
                             const ChildSetup& setup = {}) {
  return collect(start_process(dir, exec_path, argv0, setup), input, limit, kill_point);
}

// A temporary directory for one run of the program, removed afterwards.
class RunDirectory {
 public:
  // with_marker: the path holds "batch_runfold" and "auto_mode_".
  explicit RunDirectory(bool with_marker) : dir_(with_marker) {}

  const std::string& path() const { return dir_.path(); }
  const testing::TempDir& dir() const { return dir_; }

  // Copies the built program in under its own file name.
  void install_program() const {
    const std::filesystem::path target = std::filesystem::path(path()) / program_file_name();
    std::filesystem::copy_file(program_path(), target,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
  }
  // Puts a staged executable (another build, such as the reference) in
  // under the program's file name, which the tool checks and the renaming
  // screen look at: a hard link where the file system allows one, else a
  // copy. The staged file must be executable and must not change.
  void link_program_from(const std::string& staged) const {
    const std::filesystem::path target = std::filesystem::path(path()) / program_file_name();
    std::error_code error;
    std::filesystem::create_hard_link(staged, target, error);
    if (error) std::filesystem::copy_file(staged, target);
  }
  // A text in txt_in (the folder is made with the first one).
  void add_input(const std::string& name, const std::string& contents) const {
    dir_.write("txt_in/" + name, contents);
  }
  // Runs the installed program from this directory, invoked as
  // "./" + its file name.
  RunResult run(const std::string& input,
                std::chrono::milliseconds limit = std::chrono::seconds(120)) const {
    const std::string name = program_file_name();
    return run_process(path(), path() + "/" + name, "./" + name, input, limit);
  }
  // Runs the installed program with a set-up of its own.
  RunResult run_with(const std::string& input, const ChildSetup& setup) const {
    const std::string name = program_file_name();
    return run_process(path(), path() + "/" + name, "./" + name, input, std::chrono::seconds(120),
                       nullptr, setup);
  }
  // Runs the installed program and kills it at the kill point.
  RunResult run_until(const std::string& input, const KillPoint& kill) const {
    const std::string name = program_file_name();
    return run_process(path(), path() + "/" + name, "./" + name, input, std::chrono::seconds(120),
                       &kill);
  }
  // Runs the program where it was built, with this directory as the
  // working directory: the program does not lie in it.
  RunResult run_from_elsewhere(const std::string& input,
                               std::chrono::milliseconds limit = std::chrono::seconds(120)) const {
    return run_process(path(), program_path(), program_path(), input, limit);
  }

  std::vector<std::string> names(const std::string& relative = "") const {
    return dir_.names(relative);
  }
  std::string read(const std::string& relative) const { return dir_.read(relative); }
  bool exists(const std::string& relative) const { return dir_.exists(relative); }

 private:
  testing::TempDir dir_;
};


namespace fs = std::filesystem;

inline std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry below a folder by its relative path: a file with its bytes,
// a link as "-> target", a FIFO, socket or device by its kind. A file in
// the folder's place is shown under an empty name.
inline std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  if (!fs::is_directory(root)) {
    files[""] = fs::is_regular_file(root) ? read_host_file(root) : "<special>";
    return files;
  }
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      files[relative] = "-> " + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      files[relative + "/"] = "";
    } else if (it->is_regular_file()) {
      files[relative] = read_host_file(it->path());
    } else {
      files[relative] = "<special>";
    }
  }
  return files;
}

// Six texts of twenty lines: enough for two page groups and for every stage
// to take a moment.
inline std::map<std::string, std::string> sample_texts() {
  static const char* const kWords[] = {"river",  "stone",  "lantern", "harbor", "meadow",
                                       "copper", "willow", "signal",  "ember",  "quartz"};
  std::map<std::string, std::string> texts;
  unsigned state = 7;
  for (int doc = 1; doc <= 6; ++doc) {
    std::string text;
    for (int line = 0; line < 20; ++line) {
      for (int word = 0; word < 8; ++word) {
        state = state * 1103515245u + 12345u;
        text += std::string(word ? " " : "") + kWords[(state >> 16) % 10] +
                std::to_string((state >> 8) % 40);
      }
      text += "\r\n";
    }
    texts["doc " + std::to_string(doc) + ".txt"] = text;
  }
  return texts;
}

// A small tmpfs of its own, unmounted when the object dies.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& path) : path_(path) {
    fs::create_directory(path_);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64m,nr_inodes=4096,mode=755") != 0) {
      refused_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (refused_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& refused() const { return refused_; }
  // Leaves room for this many more bytes and files (0: as much as mounted).
  void leave_room(std::uint64_t bytes, std::uint64_t files) {
    struct statvfs now {};
    ASSERT_EQ(::statvfs(path_.c_str(), &now), 0);
    const std::uint64_t used_bytes = (now.f_blocks - now.f_bfree) * now.f_frsize;
    const std::uint64_t used_files = now.f_files - now.f_ffree;
    const std::string options =
        "size=" + (bytes > 0 ? std::to_string(used_bytes + bytes) : std::string("64m")) +
        ",nr_inodes=" + std::to_string(files > 0 ? used_files + files : 4096);
    ASSERT_EQ(::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()), 0)
        << options << ": " << std::strerror(errno);
  }

 private:
  std::string path_;
  std::string refused_;
};


#ifdef DOCBASE_CMAKE_COMMAND
// docbase and the classic program as `cmake --install` puts them into a
// prefix: installed once per test process, into a temporary folder of its
// own.
struct Installed {
  std::string docbase;  // PREFIX/bin/docbase
  std::string classic;  // PREFIX/bin/ + the program's file name
};
inline const Installed& installed() {
  static const testing::TempDir prefix(false);
  static const Installed done = [] {
    std::vector<char*> argv;
    std::string cmake = DOCBASE_CMAKE_COMMAND, install = "--install", build = DOCBASE_BUILD_DIR,
                option = "--prefix", where = prefix.path();
    for (std::string* arg : {&cmake, &install, &build, &option, &where}) argv.push_back(arg->data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::execv(cmake.c_str(), argv.data());
      ::_exit(127);
    }
    int status = -1;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw std::runtime_error("cmake --install into " + where + " failed");
    }
    return Installed{where + "/bin/docbase", where + "/bin/" + program_file_name()};
  }();
  return done;
}
#endif

inline bool digits_with_separators(const std::string& text, const std::string& layout) {
  if (text.size() != layout.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (layout[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                         : text[i] != layout[i]) {
      return false;
    }
  }
  return true;
}

// Replaces the values of the date and time lines by fixed placeholders when
// they have the expected digit layout; anything else is left for the
// comparison to show.
inline std::string mask_date_time(const std::string& text) {
  static const std::string kDate = "Date (mm-dd-yy) = ";
  static const std::string kTime = "Time (h:m:s)    = ";
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, (end == std::string::npos ? text.size() : end) - start);
    if (line.starts_with(kDate) &&
        digits_with_separators(line.substr(kDate.size()), "99-99-9999<br>")) {
      line = kDate + "MM-DD-YYYY<br>";
    } else if (line.starts_with(kTime) &&
               digits_with_separators(line.substr(kTime.size()), "99:99:99<br>")) {
      line = kTime + "hh:mm:ss<br>";
    }
    out += line;
    if (end == std::string::npos) break;
    out += "\r\n";
    start = end + 2;
  }
  return out;
}

// The lines of a CR LF text; a last line without its line end is marked.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "  <no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The first line where two texts part, for a readable failure.
inline std::string first_difference(const std::string& expected, const std::string& actual) {
  auto want = split_lines(expected);
  auto got = split_lines(actual);
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    std::string w = i < want.size() ? want[i] : "<none>";
    std::string g = i < got.size() ? got[i] : "<none>";
    if (w != g) {
      return "first difference at line " + std::to_string(i + 1) + "\n  expected: [" + w +
             "]\n  actual:   [" + g + "]";
    }
  }
  return "no line differs";
}

// The files of a document base with their date and time lines masked.
inline std::map<std::string, std::string> masked_tree(const fs::path& base) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : tree(base)) files[name] = mask_date_time(bytes);
  return files;
}

inline void expect_same_base(const std::map<std::string, std::string>& expected,
                      const std::map<std::string, std::string>& actual) {
  std::vector<std::string> want, got;
  for (const auto& entry : expected) want.push_back(entry.first);
  for (const auto& entry : actual) got.push_back(entry.first);
  ASSERT_EQ(got, want);
  for (const auto& [name, bytes] : expected) {
    EXPECT_TRUE(actual.at(name) == bytes) << name << ": " << first_difference(bytes, actual.at(name));
  }
}

// Exit status, the end of standard output and the start of standard error.
inline std::string run_summary(const RunResult& r) {
  return "exit " + std::to_string(r.exit_status) + (r.timed_out ? " (timed out)" : "") +
         "\n--- stdout (last 2000 bytes) ---\n" +
         r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) + "\n--- stderr ---\n" +
         r.err.substr(0, 2000);
}

}  // namespace docbase::e2e
