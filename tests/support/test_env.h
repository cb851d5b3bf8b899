// A test's own working directory and console: a fresh temporary directory
// (optionally carrying the unattended marker), the real file system rooted
// there, a console that records output and plays scripted keys, and a fixed
// clock.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "run/context.h"

namespace docbase::testing {

class FakeConsole : public Console {
 public:
  void write(std::string_view bytes) override { out += bytes; }
  void write_error(std::string_view bytes) override { err += bytes; }
  void clear() override { out += "<CLEAR>"; }
  int width() override { return 80; }
  // Scripted keys are taken one per poll; an empty key stands for a poll
  // that finds none. When they run out, the input has ended.
  KeyPoll poll_key() override;
  void pause() override { ++pauses; }
  std::optional<std::string> read_line() override;
  bool input_is_terminal() override { return terminal; }

  std::string out;
  std::string err;
  std::deque<std::string> keys;
  std::deque<std::string> lines;
  bool terminal = false;
  int pauses = 0;
  int polls = 0;
  // A poll budget that protects tests from a prompt that never returns.
  int max_polls = 100000;
};

class FixedClock : public Clock {
 public:
  LocalTime now() override { return time; }
  LocalTime time{2026, 12, 16, 9, 5, 7};
};

// A temporary working directory, removed when the object dies.
class TempDir {
 public:
  // with_marker: the path holds "batch_runfold" and "auto_mode_".
  explicit TempDir(bool with_marker = true);
  ~TempDir();
  const std::string& path() const { return path_; }
  // Host-side helpers for setting up and checking files (relative paths,
  // '/' separators).
  void write(const std::string& relative, const std::string& contents) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  void make_dir(const std::string& relative) const;
  // Names directly in a folder, sorted bytewise.
  std::vector<std::string> names(const std::string& relative = "") const;

 private:
  std::string path_;
};

// Everything a stage needs, wired to a TempDir.
struct TestEnv {
  explicit TestEnv(bool with_marker = true);
  TempDir dir;
  std::unique_ptr<FileSystem> fs;
  FakeConsole console;
  FixedClock clock;
  Env env;
  RunContext ctx;
};

// Runs what must end the program (a prompt, a stop, a stage) and gives the
// exit status it ends with; nullopt when it returned instead.
template <typename Stage>
std::optional<int> exit_status_of(Stage&& stage) {
  try {
    stage();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return std::nullopt;
}

// A whole file read through a file system; "<missing>" when it cannot be
// opened.
std::string read_all(FileSystem& fs, std::string_view path);
// A whole file written (or appended) through a file system.
void write_all(FileSystem& fs, std::string_view path, std::string_view text, bool append = false);

// A file of the source tree, byte for byte, by its path below the top
// folder; "<missing PATH>" when it cannot be read.
std::string source_file(const std::string& relative);

// The whole console of an unattended run, standard output and standard
// error: the golden transcript that the console tests compare with.
inline constexpr const char* kConsoleTranscript = "tests/e2e/testdata/console/unattended.out";
inline constexpr const char* kConsoleErrors = "tests/e2e/testdata/console/unattended.err";

// Test settings: module www.example.com.cpp, info www.example.org, the
// default search engine.
BuildSettings test_build_settings();

}  // namespace docbase::testing
