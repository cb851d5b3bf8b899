// The start-up dialogue of the real program, run with piped input and no
// terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "run/context.h"
#include "run/dialogue.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using e2e::RunDirectory;
using e2e::RunResult;

// The settings the program was built with.
const BuildSettings& settings() {
  static const BuildSettings built = default_build_settings();
  return built;
}

std::string program_name() { return derive_program_name(settings().module_name); }

std::string describe(const RunResult& r) {
  return "exit " + std::to_string(r.exit_status) + (r.timed_out ? " (timed out)" : "") +
         "\n--- stdout ---\n" + r.out + "\n--- stderr ---\n" + r.err;
}

// Steps 1 to 5 as the console shows them, up to the installation notes'
// menu.
std::string start_screens(const std::string& invoked_path) {
  const std::string equals(36, '=');
  const std::string hyphens(28, '-');
  return "Active code page: 65001\n" + settings().module_name + "\n\n" + invoked_path + "\n" +
         derive_target_site(program_name()) + "\n\n" +
         // Terms of use.
         equals + "\n\n" +
         "THE PROGRAM INDEXES A GROUP OF TXT FILES ON EACH WORD AND CREATES A DOCUMENT BASE\n\n" +
         "Program name:" + program_name() + "\nTerms of use:\n\n\n\n\n\n\n\n\n" +
         "Info: " + settings().info_address + "\n\n" + equals +
         "\nDo you accept the terms of use?\n\n<1> yes, continue\n<2> no, end\n" +
         // Console font.
         "\n" + hyphens +
         "\nFONT CONSOLAS OR LUCIDA CONSOLE MUST BE SELECTED IN THE PROGRAM EXECUTION WINDOW.\n"
         "Setting procedure (necessary for correct printing):\n"
         "- move the mouse to the center of the upper bold edge of the execution window;\n"
         "- right mouse click;\n"
         "- select Properties from the drop-down menu;\n"
         "- select the Font tab;\n"
         "- this tab includes the Consolas or Lucida Console font.\n\n"
         "In the Layout tab, select the size of the execution window.\n"
         "Selected settings work when the program is restarted.\n" +
         hyphens + "\n\n<1> continue\n<2> end\n" +
         // Installation notes.
         "\n" + hyphens +
         "\nTHE PROGRAM MUST BE INSTALLED IN YOUR OWN DIRECTORY.\n"
         "During execution, the program creates and also deletes most *.txt and other files.\n\n"
         "The TXT files you want to index must be written in UTF-8 format and copied to the "
         "TXT_IN subfolder.\n"
         "The TXT file names must not contain spaces or special characters (ASCII only).\n" +
         hyphens + "\n\n<1> continue\n<2> end\n";
}

const std::string kToolChecksHeader = std::string(27, '-') +
                                      "\nChecking the accessibility of some urgently needed "
                                      "programs:\ncmd.exe, find.exe, findstr.exe, sort.exe\n";

const std::string kFindFailure = std::string(21, '-') +
                                 "\nChecking for find.exe!\n"
                                 "The system path to the program is most likely to be "
                                 "configured.\n<1> = continue and end\n";

const std::string kDestinationPrompt =
    "\n" + std::string(23, '-') +
    "\n\nThe program enables targeted search.\n"
    "Google search phrases will be targeted to a specific web address.\n"
    "If the destination web address is not specified, Google search will run all over the "
    "web.\n\n"
    "web address for destination search (example: www.example.org) = ? ";

// The parameter overview as the display-parameter stage prints it on an
// 80-column console.
std::string overview() {
  testing::TestEnv t;
  set_display_parameters(t.ctx);
  std::string out = t.console.out;
  out.resize(out.size() - std::string("<CLEAR>").size());
  return out;
}

class Dialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (derive_target_site(program_name()).empty()) {
      GTEST_SKIP() << "built with a module name that serves no web site";
    }
  }
};

TEST_F(Dialogue, UnattendedRunShowsEveryStartScreenAndEndsByItself) {
  RunDirectory run(true);
  run.install_program();
  run.add_input("alpha.txt", "The first sample text holds some words.\nAnother line here.\n");
  run.add_input("beta gamma.txt", "Second text, with a blank in its name.\n");
  RunResult r = run.run("www.example.org\n");
  ASSERT_FALSE(r.timed_out) << describe(r);
  EXPECT_EQ(r.exit_status, 0) << describe(r);

  const std::string invoked = "./" + e2e::program_file_name();
  const std::string start = start_screens(invoked) + kToolChecksHeader + "cmd\nfind\nfindstr\nsort\n";
  ASSERT_EQ(r.out.substr(0, start.size()), start) << describe(r);

  // Steps 9 to 17 in order: the file listing and its prompt, the second
  // print of the path, the destination prompt, the overview.
  std::size_t at = r.out.find("\n----- dir htm_wrk -----\n", start.size());
  ASSERT_NE(at, std::string::npos) << describe(r);
  at += std::string("\n----- dir htm_wrk -----\n").size();
  const std::string after_listing = "\n" + std::string(23, '-') +
                                    "\nnumber of files = 2\n\n<1> continue\n<2> end\n\n" +
                                    invoked + "\n" + kDestinationPrompt + "\n" + overview() +
                                    "\nprocessed 1%\n";
  std::size_t block = r.out.find(after_listing, at);
  ASSERT_NE(block, std::string::npos) << describe(r);
  // Between them, one source page name per text.
  std::string names = r.out.substr(at, block - at);
  EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 2) << names;

  // The run went through to the results screen, which took the end of input
  // as its key.
  EXPECT_NE(r.out.find("processed 100%\n", block), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("<...> any key to continue and end\n")) << describe(r);
  EXPECT_TRUE(run.exists("htm_out/index.htm"));
  EXPECT_TRUE(run.exists("txt_in/beta gamma.txt"));
}

TEST_F(Dialogue, StartedFromADirectoryWithoutTheProgramStopsAtFind) {
  RunDirectory run(true);
  run.add_input("alpha.txt", "Some words to index.\n");
  RunResult r = run.run_from_elsewhere("");
  ASSERT_FALSE(r.timed_out) << describe(r);
  EXPECT_EQ(r.exit_status, 1) << describe(r);
  EXPECT_EQ(r.out, start_screens(e2e::program_path()) + kToolChecksHeader + "cmd\nfind\n" +
                       kFindFailure)
      << describe(r);
}

TEST_F(Dialogue, UnmarkedDirectoryTakesTheConfirmationsFromInput) {
  // Three "1"s pass the three screens; the fourth ends the stop prompt.
  RunDirectory run(false);
  RunResult r = run.run_from_elsewhere("1x11\x1b[A1");
  ASSERT_FALSE(r.timed_out) << describe(r);
  EXPECT_EQ(r.exit_status, 1) << describe(r);
  EXPECT_TRUE(r.out.ends_with(kFindFailure)) << describe(r);
}

TEST_F(Dialogue, InputEndingAtTheTermsPromptEndsAsAFailure) {
  RunDirectory run(false);
  run.install_program();
  run.add_input("alpha.txt", "Some words to index.\n");
  RunResult r = run.run("");
  ASSERT_FALSE(r.timed_out) << describe(r);
  EXPECT_EQ(r.exit_status, 1) << describe(r);
  EXPECT_TRUE(r.out.ends_with("Do you accept the terms of use?\n\n<1> yes, continue\n<2> no, end\n"))
      << describe(r);
  EXPECT_FALSE(run.exists("htm_in"));
}

TEST_F(Dialogue, AnsweringTwoEndsTheRunWithSuccess) {
  RunDirectory run(false);
  run.install_program();
  run.add_input("alpha.txt", "Some words to index.\n");
  RunResult r = run.run("12");
  ASSERT_FALSE(r.timed_out) << describe(r);
  EXPECT_EQ(r.exit_status, 0) << describe(r);
  EXPECT_TRUE(r.out.ends_with("<1> continue\n<2> end\n")) << describe(r);
  EXPECT_EQ(r.out.find("THE PROGRAM MUST BE INSTALLED"), std::string::npos);
}

}  // namespace
}  // namespace docbase
