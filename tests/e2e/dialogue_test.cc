// The console of the real program, run with piped input and no terminal,
// compared with the golden transcript of an unattended run
// (testdata/console): every other run here shows the same console up to
// the point where it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"
#include "run/context.h"
#include "run/dialogue.h"
#include "support/test_env.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;
using e2e::RunDirectory;
using e2e::RunResult;
using testing::source_file;

std::string describe(const RunResult& r) {
  return "exit " + std::to_string(r.exit_status) + (r.timed_out ? " (timed out)" : "") +
         "\n--- stdout ---\n" + r.out + "\n--- stderr ---\n" + r.err;
}

// The transcript's console up to and including the first occurrence of
// text; the whole transcript when text is empty.
std::string transcript_through(const std::string& text = "") {
  const std::string golden = source_file(testing::kConsoleTranscript);
  if (text.empty()) return golden;
  const std::size_t at = golden.find(text);
  return at == std::string::npos ? "<not in the transcript: " + text + ">"
                                 : golden.substr(0, at + text.size());
}

const std::string kTermsMenu = "<1> yes, continue\n<2> no, end\n";
const std::string kFontMenu = "\n\n<1> continue\n<2> end\n";

const std::string kFindFailure = std::string(21, '-') +
                                 "\nChecking for find.exe!\n"
                                 "The system path to the program is most likely to be "
                                 "configured.\n<1> = continue and end\n";

class Dialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (derive_target_site(derive_program_name(default_build_settings().module_name)).empty()) {
      GTEST_SKIP() << "built with a module name that serves no web site";
    }
  }
};

// Runs whose console is compared with the transcript, which names the
// default settings.
class Transcript : public Dialogue {
 protected:
  void SetUp() override {
    Dialogue::SetUp();
    const BuildSettings built = default_build_settings();
    const BuildSettings defaults = testing::test_build_settings();
    if (built.module_name != defaults.module_name || built.info_address != defaults.info_address) {
      GTEST_SKIP() << "built with other settings than the transcript's";
    }
  }
};

TEST_F(Transcript, UnattendedRunShowsTheWholeTranscriptAndEndsByItself) {
  RunDirectory run(true);
  run.install_program();
  fs::copy(fs::path(DOCBASE_SOURCE_DIR) / "tests/e2e/testdata/console/txt_in",
           fs::path(run.path()) / "txt_in");
  RunResult r = run.run("www.example.org\n");
  ASSERT_FALSE(r.timed_out) << describe(r);
  EXPECT_EQ(r.exit_status, 0) << describe(r);
  EXPECT_EQ(r.out, transcript_through());
  // The interpreter names a folder by its full path.
  std::string errors = r.err;
  for (std::size_t at = errors.find(run.path()); at != std::string::npos;
       at = errors.find(run.path(), at)) {
    errors.replace(at, run.path().size(), "<working directory>");
  }
  EXPECT_EQ(errors, source_file(testing::kConsoleErrors));
  EXPECT_TRUE(run.exists("htm_out/index.htm"));
  EXPECT_TRUE(run.exists("txt_in/beta gamma.txt"));
}

// Started by its path from a directory that does not hold it, the program
// shows its path as invoked and stops at the find check.
TEST_F(Transcript, StartedFromADirectoryWithoutTheProgramStopsAtFind) {
  RunDirectory run(true);
  run.add_input("alpha.txt", "Some words to index.\n");
  RunResult r = run.run_from_elsewhere("");
  ASSERT_FALSE(r.timed_out) << describe(r);
  EXPECT_EQ(r.exit_status, 1) << describe(r);
  std::string expected = transcript_through("\nfind\n") + kFindFailure;
  const std::string invoked = "\n./" + e2e::program_file_name() + "\n";
  expected.replace(expected.find(invoked), invoked.size(), "\n" + e2e::program_path() + "\n");
  EXPECT_EQ(r.out, expected) << describe(r);
}

TEST_F(Dialogue, UnmarkedDirectoryTakesTheConfirmationsFromInput) {
  // Three "1"s pass the three screens; the fourth ends the stop prompt.
  RunDirectory run(false);
  RunResult r = run.run_from_elsewhere("1x11\x1b[A1");
  ASSERT_FALSE(r.timed_out) << describe(r);
  EXPECT_EQ(r.exit_status, 1) << describe(r);
  EXPECT_TRUE(r.out.ends_with(kFindFailure)) << describe(r);
}

// In a directory without the marker the start screens take their answers
// from input: the run ends at the prompt where they run out or say "2",
// with the transcript up to that prompt's menu, before any folder is made.
TEST_F(Transcript, RunsEndWhereTheirInputEnds) {
  struct Case {
    const char* input;
    int exit_status;
    std::string through;
  };
  const Case cases[] = {
      // Input that ends at the terms ends the run as a failure.
      {"", 1, kTermsMenu},
      // "2" at the font advice ends it with success, before the
      // installation notes.
      {"12", 0, kFontMenu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("input \"" + std::string(c.input) + "\"");
    RunDirectory run(false);
    run.install_program();
    run.add_input("alpha.txt", "Some words to index.\n");
    RunResult r = run.run(c.input);
    ASSERT_FALSE(r.timed_out) << describe(r);
    EXPECT_EQ(r.exit_status, c.exit_status) << describe(r);
    EXPECT_EQ(r.out, transcript_through(c.through)) << describe(r);
    EXPECT_FALSE(run.exists("htm_in"));
  }
}

}  // namespace
}  // namespace docbase
