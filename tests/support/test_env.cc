/*
 * Gives a test a scripted console, a throwaway directory on the real disk and whole-file helpers.
 * TestEnv ties them together: the directory is made first, a POSIX file system is rooted at its
 * path, and the run context is built on that file system, the console and the clock. TempDir's own
 * methods go to the disk directly, so a test can set up or check files without the FileSystem
 * under test.
 */
#include "support/test_env.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/posix_env.h"

namespace docbase::testing {

KeyPoll FakeConsole::poll_key() {
  // Scripted keys and empty polls count too: with max_polls at 2, the third call throws even if
  // keys remain.
  if (++polls > max_polls) throw std::runtime_error("a prompt kept polling past the test's budget");
  if (keys.empty()) return KeyPoll{KeyPoll::end_of_input, ""};
  std::string key = keys.front();
  keys.pop_front();
  // An empty scripted key stands for a poll that finds no key.
  if (key.empty()) return KeyPoll{KeyPoll::none, ""};
  return KeyPoll{KeyPoll::pressed, key};
}

std::optional<std::string> FakeConsole::read_line() {
  if (lines.empty()) return std::nullopt;
  std::string line = lines.front();
  lines.pop_front();
  return line;
}

TempDir::TempDir(bool with_marker) {
  const char* base = std::getenv("TMPDIR");
  // An unset and an empty TMPDIR both fall back to /tmp.
  std::string pattern = std::string(base && *base ? base : "/tmp") +
                        (with_marker ? "/docbase_Batch_RunFold_Auto_Mode_XXXXXX"
                                     : "/docbase_plain_XXXXXX");
  // mkdtemp overwrites the X's in place, so pattern must be a writable buffer and holds the real
  // path only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& relative, const std::string& contents) const {
  const std::filesystem::path path = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
  // A file that cannot be opened reads as empty; exists() tells the two apart.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string& relative) const {
  return std::filesystem::exists(std::filesystem::path(path_) / relative);
}

void TempDir::make_dir(const std::string& relative) const {
  std::filesystem::create_directories(std::filesystem::path(path_) / relative);
}

std::vector<std::string> TempDir::names(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path_) / relative)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so sorting keeps comparisons stable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_all(FileSystem& fs, std::string_view path) {
  auto in = fs.open_read(path);
  if (!in) return "<missing>";
  std::string out;
  // Only a read of 0 bytes ends the loop; a short read just appends fewer bytes.
  char buf[4096];
  while (std::size_t got = in->read(buf, sizeof buf)) out.append(buf, got);
  return out;
}

void write_all(FileSystem& fs, std::string_view path, std::string_view text, bool append) {
  auto out = fs.open_write(path, append);
  out->write(text);
  out->close();
}

std::string source_file(const std::string& relative) {
  std::ifstream in(std::filesystem::path(DOCBASE_TESTING_SOURCE_DIR) / relative, std::ios::binary);
  if (!in) return "<missing " + relative + ">";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

BuildSettings test_build_settings() {
  return BuildSettings{"www.example.com.cpp", "www.example.org", "http://www.google.com/search?q="};
}

// Members are built in the header's declaration order and destroyed in reverse, so the directory
// outlives the file system rooted in it.
TestEnv::TestEnv(bool with_marker)
    : dir(with_marker),
      fs(make_posix_file_system(dir.path())),
      env{*fs, console, clock},
      ctx(env, test_build_settings()) {}

}  // namespace docbase::testing
