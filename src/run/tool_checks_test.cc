#include <gtest/gtest.h>

#include <string>

#include "run/dialogue.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::exit_status_of;
using testing::TestEnv;

const std::string kHeader = std::string(27, '-') +
                            "\n"
                            "Checking the accessibility of some urgently needed programs:\n"
                            "cmd.exe, find.exe, findstr.exe, sort.exe\n";

// The program's file, under its name in any letter case, passes them all.
TEST(RequiredTools, AllPassWhenTheProgramLiesInTheWorkingDirectory) {
  for (const char* program : {"www.example.com.exe", "WWW.EXAMPLE.COM.EXE"}) {
    TestEnv t;
    t.dir.write(program, "program");
    check_required_tools(t.ctx);
    EXPECT_EQ(t.console.out, kHeader + "cmd\nfind\nfindstr\nsort\n") << program;
    EXPECT_EQ(t.console.polls, 0) << program;
  }
}

TEST(RequiredTools, WithoutAnExeFileStopsAtFindUntilKeyOne) {
  TestEnv t;  // marked: a stop prompt still waits for its key
  t.dir.write("notes.txt", "no program here");
  t.dir.make_dir("txt_in");
  t.console.keys = {"2", "1"};
  EXPECT_EQ(exit_status_of([&] { check_required_tools(t.ctx); }), 1);
  EXPECT_EQ(t.console.out, kHeader + "cmd\nfind\n" + std::string(21, '-') +
                               "\n"
                               "Checking for find.exe!\n"
                               "The system path to the program is most likely to be configured.\n"
                               "<1> = continue and end\n");
  EXPECT_EQ(t.console.polls, 2);
  // The check files stay for the next run's leftover removal.
  EXPECT_TRUE(t.dir.exists("check_01.txt"));
  EXPECT_TRUE(t.dir.exists("check_02.txt"));
  EXPECT_TRUE(t.dir.exists("out_null.txt"));
}

TEST(RequiredTools, StopAtFindEndsWhenInputEnds) {
  TestEnv t;
  EXPECT_EQ(exit_status_of([&] { check_required_tools(t.ctx); }), 1);
  EXPECT_NE(t.console.out.find("Checking for find.exe!\n"), std::string::npos);
  EXPECT_EQ(t.console.out.find("findstr\n"), std::string::npos);
}

TEST(RequiredTools, StaleCheckFilesDoNotPassTheFindCheck) {
  // A check_02.txt full of ".exe" lines from an earlier run is deleted
  // before the find check lists the directory again.
  TestEnv t;
  t.dir.write("check_02.txt", "a.exe\r\nb.exe\r\nc.exe\r\n");
  t.dir.write("check_07.txt", "x.exe\r\n");
  EXPECT_EQ(exit_status_of([&] { check_required_tools(t.ctx); }), 1);
  EXPECT_NE(t.console.out.find("Checking for find.exe!\n"), std::string::npos);
  EXPECT_FALSE(t.dir.exists("check_07.txt"));
}

// The trial decides, before the dialogue, whether a run may write in the
// working directory: it shows nothing, takes no key and writes nothing.
TEST(RequiredTools, TheTrialInMemoryTellsWhetherTheChecksCanPass) {
  for (const bool with_program : {true, false}) {
    SCOPED_TRACE(with_program ? "with the program" : "without it");
    TestEnv t;
    if (with_program) t.dir.write("www.example.com.exe", "program");
    t.dir.write("check_01.txt", "kept");
    t.dir.write("check_x.txt", "kept");
    const auto names = t.dir.names();
    EXPECT_EQ(tool_checks_can_pass(*t.fs, t.clock, testing::test_build_settings()), with_program);
    EXPECT_EQ(t.dir.names(), names);
    EXPECT_EQ(t.dir.read("check_01.txt"), "kept");
    EXPECT_EQ(t.console.out + t.console.err, "");
    EXPECT_EQ(t.console.polls, 0);
  }
}

}  // namespace
}  // namespace docbase
