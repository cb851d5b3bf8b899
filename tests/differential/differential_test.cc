// The program against the reference: both run unattended on the same random
// collections, each in a directory of its own under the program's own name,
// and must leave the same document base (date and time lines aside), the
// same console, the same exit status and the same files and folders. The
// program alone, on one thread and on four, must leave the same too.
//
// A collection that differs is named by its number and the seed, with the
// first differing line of each file that differs; the first few are kept on
// disk for a look.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "differential/collections.h"
#include "e2e/e2e_support.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;
using differential::Collection;
using differential::make_collection;
using e2e::RunDirectory;
using e2e::RunResult;

constexpr std::uint64_t kSeed = 20261216;
constexpr int kCollections = 300;
// The collections are dealt out to this many test cases, so that CTest can
// run them side by side.
constexpr int kShards = 10;
// Differing collections kept on disk per test case.
constexpr int kKeptPerShard = 2;

constexpr char kFolder[] = "<folder>";
constexpr char kProgram[] = "<program>";

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The run directory's path (in any letter case, as listings may give it)
// becomes a placeholder, so that the two runs' directories do not differ.
std::string mask_run_dir(const std::string& text, const std::string& dir) {
  const std::string folded_text = lowered(text);
  const std::string folded_dir = lowered(dir);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = folded_text.find(folded_dir); at != std::string::npos;
       at = folded_text.find(folded_dir, from)) {
    out.append(text, from, at - from);
    out += "<run dir>";
    from = at + dir.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

// The date and time of the entries of a full directory listing, which a
// run may leave behind ("MM/DD/YYYY  HH:MM AM"): the two runs may fall in
// different minutes.
std::string mask_listing_times(std::string text) {
  constexpr std::size_t kWidth = 20;
  for (std::size_t at = text.find('/'); at != std::string::npos && at + kWidth <= text.size() + 2;
       at = text.find('/', at + 1)) {
    if (at < 2 || text[at + 3] != '/') continue;
    const std::string candidate = text.substr(at - 2, kWidth);
    if (e2e::digits_with_separators(candidate, "99/99/9999  99:99 AM") ||
        e2e::digits_with_separators(candidate, "99/99/9999  99:99 PM")) {
      text.replace(at - 2, kWidth, "<listing date, time>");
    }
  }
  return text;
}

std::string masked(const std::string& text, const std::string& dir) {
  return mask_listing_times(e2e::mask_date_time(mask_run_dir(text, dir)));
}

// The tool check's listing sorted as text: its lines begin with the time
// their entries were made, so two runs on either side of a minute's turn
// order them differently. Its lines are compared as a set.
constexpr char kSortedListing[] = "check_02.txt";

std::string lines_in_order(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(from, end - from));
    from = end;
  }
  std::sort(lines.begin(), lines.end());
  std::string joined;
  for (const auto& line : lines) joined += line;
  return joined;
}

// The two builds, staged once: padded with zero bytes to one size (the
// full listings a run leaves show the program's size; the loader ignores
// bytes past the program) and linked into each run directory.
class StagedBuilds {
 public:
  StagedBuilds() : dir_(false) {
    const fs::path program(e2e::program_path()), reference(DOCBASE_REFERENCE_PATH);
    const auto size = std::max(fs::file_size(program), fs::file_size(reference));
    program_ = stage(program, "program", size);
    reference_ = stage(reference, "reference", size);
  }
  const std::string& program() const { return program_; }
  const std::string& reference() const { return reference_; }

 private:
  std::string stage(const fs::path& built, const std::string& name, std::uintmax_t size) {
    const fs::path staged = fs::path(dir_.path()) / name;
    fs::copy_file(built, staged);
    fs::resize_file(staged, size);
    fs::permissions(staged, fs::perms::owner_all, fs::perm_options::add);
    return staged.string();
  }

  testing::TempDir dir_;
  std::string program_, reference_;
};

const StagedBuilds& staged_builds() {
  static const StagedBuilds builds;
  return builds;
}

// What a run leaves: its console, its exit status, and every file and
// folder of its directory (path -> contents, masked).
struct Outcome {
  RunResult result;
  std::map<std::string, std::string> entries;
};

Outcome run_collection(const RunDirectory& run, const std::string& staged, const Collection& c) {
  run.link_program_from(staged);
  run.dir().make_dir("txt_in");
  for (const auto& text : c.texts) run.add_input(text.name, text.contents);
  Outcome outcome;
  outcome.result = run.run(c.input);
  outcome.result.out = masked(outcome.result.out, run.path());
  outcome.result.err = masked(outcome.result.err, run.path());
  const fs::path root(run.path());
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      outcome.entries[relative] = kFolder;
    } else if (relative == e2e::program_file_name()) {
      outcome.entries[relative] = kProgram;  // the two builds differ, of course
    } else if (relative == kSortedListing) {
      outcome.entries[relative] = lines_in_order(masked(run.read(relative), run.path()));
    } else {
      outcome.entries[relative] = masked(run.read(relative), run.path());
    }
  }
  return outcome;
}

// At most this many bytes of a line in a message.
std::string shortened(const std::string& text) {
  constexpr std::size_t kShown = 300;
  if (text.size() <= kShown) return text;
  return text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " bytes)";
}

// The differences between the reference's outcome and the program's, one
// message each.
std::vector<std::string> differences(const Outcome& reference, const Outcome& program) {
  std::vector<std::string> found;
  const auto compare_text = [&found](const std::string& what, const std::string& want,
                                     const std::string& got) {
    if (want == got) return;
    std::istringstream want_lines(want), got_lines(got);
    std::string w, g;
    for (int line = 1;; ++line) {
      const bool more_want = static_cast<bool>(std::getline(want_lines, w));
      const bool more_got = static_cast<bool>(std::getline(got_lines, g));
      if (!more_want && !more_got) break;
      if (!more_want) w = "<none>";
      if (!more_got) g = "<none>";
      if (w.ends_with('\r')) w.pop_back();
      if (g.ends_with('\r')) g.pop_back();
      if (w != g || more_want != more_got) {
        found.push_back(what + ": first difference at line " + std::to_string(line) +
                        "\n  reference: [" + shortened(w) + "]\n  program:   [" + shortened(g) + "]");
        return;
      }
    }
    found.push_back(what + ": differs");
  };
  const RunResult& want = reference.result;
  const RunResult& got = program.result;
  if (want.exit_status != got.exit_status || want.timed_out != got.timed_out) {
    found.push_back("exit status: reference " + std::to_string(want.exit_status) +
                    (want.timed_out ? " (timed out)" : "") + ", program " +
                    std::to_string(got.exit_status) + (got.timed_out ? " (timed out)" : ""));
  }
  compare_text("standard output", want.out, got.out);
  compare_text("standard error", want.err, got.err);
  for (const auto& [path, contents] : reference.entries) {
    const auto other = program.entries.find(path);
    if (other == program.entries.end()) {
      found.push_back(path + ": left by the reference only");
    } else if (contents == kFolder || other->second == kFolder) {
      if (contents != other->second) found.push_back(path + ": a folder in one run only");
    } else {
      compare_text(path, contents, other->second);
    }
  }
  for (const auto& [path, contents] : program.entries) {
    if (!reference.entries.contains(path)) found.push_back(path + ": left by the program only");
  }
  return found;
}

// Copies both run directories to where they outlive the test.
std::string keep(int number, const RunDirectory& reference, const RunDirectory& program) {
  const char* base = std::getenv("TMPDIR");
  const fs::path kept = fs::path(base && *base ? base : "/tmp") /
                        ("docbase_differential_" + std::to_string(number));
  std::error_code error;
  fs::remove_all(kept, error);
  if (!error) fs::create_directories(kept, error);
  if (!error) fs::copy(reference.path(), kept / "reference", fs::copy_options::recursive, error);
  if (!error) fs::copy(program.path(), kept / "program", fs::copy_options::recursive, error);
  return error ? "could not be kept (" + error.message() + ")" : "kept in " + kept.string();
}


// Fails with the differences of one collection, the first twelve of them;
// the first few failing collections of a shard keep their run directories.
void report_differences(int number, const Collection& c, const std::vector<std::string>& found,
                        const std::string& roles, const RunDirectory& first,
                        const RunDirectory& second, int* kept) {
  if (found.empty()) return;
  std::string message = "collection " + std::to_string(number) + " of seed " +
                        std::to_string(kSeed) + " (" + c.traits + "), " + roles +
                        (*kept < kKeptPerShard ? keep(number, first, second)
                                               : std::string("not kept")) +
                        ":";
  ++*kept;
  for (std::size_t i = 0; i < found.size() && i < 12; ++i) message += "\n" + found[i];
  if (found.size() > 12) message += "\n... " + std::to_string(found.size() - 12) + " more";
  ADD_FAILURE() << message;
}
class Differential : public ::testing::TestWithParam<int> {};

TEST_P(Differential, ProgramLeavesWhatTheReferenceLeaves) {
  const int shard = GetParam();
  int collections = 0, finished = 0, kept = 0;
  for (int number = shard; number < kCollections; number += kShards) {
    const Collection c = make_collection(kSeed, number);
    RunDirectory reference_run(true), program_run(true);
    const Outcome reference = run_collection(reference_run, staged_builds().reference(), c);
    const Outcome program = run_collection(program_run, staged_builds().program(), c);
    ++collections;
    const bool reached_the_end =
        reference.result.exit_status == 0 && reference.entries.contains("htm_out/index.htm");
    if (reached_the_end) ++finished;
    EXPECT_TRUE(reached_the_end || !c.rare)
        << "collection " << number << " (" << c.traits << ") stopped before the document base";
    report_differences(number, c, differences(reference, program), "", reference_run,
                       program_run, &kept);
  }
  // Most collections must make it to the end, or the comparison says little.
  EXPECT_GE(finished * 4, collections * 3)
      << finished << " of " << collections << " collections gave a finished document base";
}

INSTANTIATE_TEST_SUITE_P(Collections, Differential, ::testing::Range(0, kShards));

// Sets the program's thread count for the runs of one scope.
class JobsVariable {
 public:
  explicit JobsVariable(const char* value) { ::setenv("DOCBASE_JOBS", value, 1); }
  ~JobsVariable() { ::unsetenv("DOCBASE_JOBS"); }
  JobsVariable(const JobsVariable&) = delete;
  JobsVariable& operator=(const JobsVariable&) = delete;
};

// The same collections run on one thread and on four: the runs leave the
// same document base, console, exit status and files, byte for byte.
class ThreadCount : public ::testing::TestWithParam<int> {};

TEST_P(ThreadCount, FourThreadsLeaveWhatOneThreadLeaves) {
  const int shard = GetParam();
  int kept = 0;
  for (int number = shard; number < kCollections; number += kShards) {
    const Collection c = make_collection(kSeed, number);
    RunDirectory one_run(true), four_run(true);
    Outcome one, four;
    {
      const JobsVariable jobs("1");
      one = run_collection(one_run, staged_builds().program(), c);
    }
    {
      const JobsVariable jobs("4");
      four = run_collection(four_run, staged_builds().program(), c);
    }
    report_differences(number, c, differences(one, four),
                       "one thread as \"reference\", four as \"program\", ", one_run, four_run,
                       &kept);
  }
}

INSTANTIATE_TEST_SUITE_P(Collections, ThreadCount, ::testing::Range(0, kShards));

}  // namespace
}  // namespace docbase
