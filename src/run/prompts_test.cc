/*
 * Runs the three key prompts against a scripted console and checks how each one ends.
 * exit_status_of gives the status of a thrown ProgramExit, or nullopt when the prompt returns, and
 * the polls, pauses and keys left over show how much input was taken. Most tests use a TestEnv
 * whose argument chooses a marked or an unmarked directory. The tests of the marker itself build
 * their directories with DirectoryAt, because the marker is looked for in the working directory's
 * path.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix_env.h"
#include "run/prompts.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::exit_status_of;
using testing::FakeConsole;
using testing::FixedClock;
using testing::TempDir;
using testing::TestEnv;

struct ConfirmationCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  bool marker;
  bool terminal;
  std::vector<std::string> keys;  // then the end of input
  std::optional<int> exit_status;  // nullopt: the prompt returns
  // Includes the poll that meets the end of input: the keys "3" and "9" give 3.
  int polls;
};

class ConfirmationPrompt : public ::testing::TestWithParam<ConfirmationCase> {};

TEST_P(ConfirmationPrompt, AnswersAsScripted) {
  const ConfirmationCase& c = GetParam();
  TestEnv t(c.marker);
  t.console.terminal = c.terminal;
  t.console.keys.assign(c.keys.begin(), c.keys.end());
  auto result = exit_status_of([&] { confirmation_prompt(t.ctx, "<1> continue", "<2> end"); });
  // Status 0 and nullopt compare as different, so a "2" that ends the program with success is not
  // taken for a prompt that went on.
  EXPECT_EQ(result, c.exit_status);
  EXPECT_EQ(t.console.polls, c.polls);
  // The menu is printed once, however many cycles ran.
  EXPECT_EQ(t.console.out, "<1> continue\n<2> end\n");
}

// A poll takes one whole key, so an escape sequence such as the arrow's counts once: OtherKeysWait
// lists five keys and expects five polls.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmationPrompt,
    ::testing::Values(
        ConfirmationCase{"OneContinues", false, true, {"1"}, std::nullopt, 1},
        ConfirmationCase{"TwoEndsWithSuccess", false, true, {"2"}, 0, 1},
        ConfirmationCase{"OtherKeysWait", false, true, {"3", "a", "\x1b[A", "\x1bOP", "1"},
                         std::nullopt, 5},
        ConfirmationCase{"OtherKeysThenTwo", false, true, {"x", "2"}, 0, 2},
        ConfirmationCase{"PipedKeyOne", false, false, {"1"}, std::nullopt, 1},
        ConfirmationCase{"PipedKeyTwo", false, false, {"2"}, 0, 1},
        // Input that has run out can bring no answer: a failure.
        ConfirmationCase{"EndOfInputFails", false, false, {}, 1, 1},
        ConfirmationCase{"EndOfInputAfterOtherKeys", false, false, {"3", "9"}, 1, 3},
        // On a terminal the key is taken first, but the marker answers "1"
        // even after "2".
        ConfirmationCase{"MarkerOverridesTwoOnTerminal", true, true, {"2"}, std::nullopt, 1},
        ConfirmationCase{"MarkerAnswersTerminalAtEnd", true, true, {}, std::nullopt, 1},
        // Scripted input is left alone in a marked directory.
        ConfirmationCase{"MarkerTakesNoPipedKey", true, false, {"2"}, std::nullopt, 0},
        ConfirmationCase{"MarkerAnswersPipedAtEnd", true, false, {}, std::nullopt, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// Relies on the console not being a terminal by default. On a terminal each of the two calls would
// poll before asking the marker, and both keys would be gone.
TEST(ConfirmationPromptInput, MarkedDirectoryLeavesPipedInputForLater) {
  TestEnv t(true);
  t.console.keys = {"2", "x"};
  confirmation_prompt(t.ctx, "<1> yes, continue", "<2> no, end");
  confirmation_prompt(t.ctx, "<1> continue", "<2> end");
  EXPECT_EQ(t.console.keys.size(), 2u);
}

TEST(ConfirmationPromptInput, PausesBetweenCycles) {
  TestEnv t(false);
  t.console.terminal = true;
  t.console.keys = {"a", "b", "1"};
  confirmation_prompt(t.ctx, "<1> continue", "<2> end");
  // "a" and "b" are each followed by a pause; "1" returns before reaching one.
  EXPECT_EQ(t.console.pauses, 2);
}

// The test does not write the file itself: it comes from the marker check, which redirects the
// output of cd into it.
TEST(ConfirmationPromptInput, KeySelectFileHoldsTheWorkingDirectory) {
  TestEnv t(true);
  confirmation_prompt(t.ctx, "<1> continue", "<2> end");
  ASSERT_TRUE(t.dir.exists("key.select.txt"));
  EXPECT_NE(t.dir.read("key.select.txt").find(t.dir.path()), std::string::npos);
}

// A working directory at a chosen path below a fresh temporary folder.
struct DirectoryAt {
  // Each pass creates one level more, "a" and then "a/b", so the parent is there before its child.
  // The base folder must bring no marker string of its own, or the unmarked cases would fail.
  explicit DirectoryAt(const std::vector<std::string>& components) : base(false) {
    std::string relative;
    for (const std::string& component : components) {
      relative += (relative.empty() ? "" : "/") + component;
      base.make_dir(relative);
    }
    fs = make_posix_file_system(base.path() + "/" + relative);
    env = std::make_unique<Env>(Env{*fs, console, clock});
    ctx = std::make_unique<RunContext>(*env, testing::test_build_settings());
  }
  // The order matters: members are destroyed from the last to the first, so the context and the
  // environment go before the console, clock and file system they refer to. The console and clock
  // also exist before the constructor's body uses them.
  TempDir base;
  std::unique_ptr<FileSystem> fs;
  FakeConsole console;
  FixedClock clock;
  std::unique_ptr<Env> env;
  std::unique_ptr<RunContext> ctx;
};

struct MarkerCase {
  const char* name;
  // Nested folders, outermost first. The two marker strings may lie in different ones, since the
  // whole path is a single line of the file.
  std::vector<std::string> path;
  bool marked;
};

class UnattendedMarker : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(UnattendedMarker, FoundInAnyCaseOnlyWithBothStrings) {
  const MarkerCase& c = GetParam();
  DirectoryAt d(c.path);
  EXPECT_EQ(unattended_marker_present(*d.ctx), c.marked);
  // Unmarked, a piped "2" is taken and ends the run; marked, it is not taken.
  d.console.keys = {"2"};
  auto result = exit_status_of([&] { confirmation_prompt(*d.ctx, "<1> continue", "<2> end"); });
  // The 0 is wrapped in an optional so that both arms of the conditional have a common type.
  EXPECT_EQ(result, c.marked ? std::nullopt : std::optional<int>(0));
}

// The strings are searched for separately, so their order is free. AutoModeWithoutUnderscore ends
// right after "auto_mode", and nothing in the path supplies the underscore the search needs.
INSTANTIATE_TEST_SUITE_P(
    Paths, UnattendedMarker,
    ::testing::Values(MarkerCase{"LowerCase", {"batch_runfold_auto_mode_x"}, true},
                      MarkerCase{"Capitals", {"BATCH_RUNFOLD", "AUTO_MODE_RUN"}, true},
                      MarkerCase{"MixedCase", {"Batch_RunFold-and-Auto_Mode_1"}, true},
                      MarkerCase{"ReverseOrder", {"auto_mode_x", "y_batch_runfold"}, true},
                      MarkerCase{"OnlyBatchRunfold", {"batch_runfold_x"}, false},
                      MarkerCase{"OnlyAutoMode", {"auto_mode_x"}, false},
                      MarkerCase{"AutoModeWithoutUnderscore", {"batch_runfold_auto_mode"}, false},
                      MarkerCase{"Neither", {"plain"}, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(StopPrompt, OnlyKeyOneEndsAndAsAFailure) {
  TestEnv t(true);  // the marker never answers a stop prompt
  t.console.terminal = true;
  // The fourth key ends the prompt. The second "1" is there to stay behind, which shows that
  // nothing is read after the answer.
  t.console.keys = {"2", "x", "\x1b[B", "1", "1"};
  EXPECT_EQ(exit_status_of([&] { stop_prompt(t.ctx); }), 1);
  EXPECT_EQ(t.console.out, "<1> = continue and end\n");
  EXPECT_EQ(t.console.polls, 4);
  EXPECT_EQ(t.console.keys.size(), 1u);
}

TEST(StopPrompt, EndOfInputEndsAsAFailure) {
  TestEnv t(true);
  // "2" is passed over by the first poll and the second meets the end of input, hence two polls.
  t.console.keys = {"2"};
  EXPECT_EQ(exit_status_of([&] { stop_prompt(t.ctx); }), 1);
  EXPECT_EQ(t.console.polls, 2);
}

TEST(AnyKeyStop, AnyKeyEndsWithTheGivenStatus) {
  // "1" and "2" have no meaning of their own here, and an escape sequence counts as one key. The
  // spare "1" added below must remain in each case.
  for (const std::string key : {"2", "1", "q", "\x1b[A"}) {
    for (int status : {0, 1}) {
      TestEnv t(true);
      t.console.terminal = true;
      t.console.keys = {key, "1"};
      EXPECT_EQ(exit_status_of([&] { any_key_stop(t.ctx, status); }), status) << key;
      EXPECT_EQ(t.console.out, "<...> any key to continue and end\n");
      EXPECT_EQ(t.console.keys.size(), 1u);
    }
  }
}

// Input that has run out counts as a key here: a given status of 0 stays 0, where the confirmation
// prompt would end with 1.
TEST(AnyKeyStop, EndOfInputEndsWithTheGivenStatus) {
  for (int status : {0, 1}) {
    TestEnv t(true);
    EXPECT_EQ(exit_status_of([&] { any_key_stop(t.ctx, status); }), status);
  }
}

}  // namespace
}  // namespace docbase
