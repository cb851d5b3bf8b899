// `docbase build TEXTS -o SITE` as a user runs it: installed with
// `cmake --install` into a prefix of the test's own, started in a plain
// folder (no unattended marker) that holds the texts. Its base is the
// classic run's; a refusal writes nothing; a build that fails or is killed
// leaves the output as it was, and the next one succeeds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace docbase {
namespace {

using e2e::ChildSetup;
using e2e::expect_same_base;
using e2e::KillPoint;
using e2e::masked_tree;
using e2e::run_summary;
using e2e::RunDirectory;
using e2e::RunResult;
using e2e::tree;
namespace fs = std::filesystem;

using Texts = std::map<std::string, std::string>;

// The installed docbase, started in dir with the given arguments.
RunResult docbase(const std::string& dir, std::vector<std::string> args,
                  const KillPoint* kill = nullptr, bool as_nobody = false) {
  ChildSetup setup;
  setup.args = std::move(args);
  setup.as_nobody = as_nobody;
  return e2e::run_process(dir, e2e::installed().docbase, "docbase", "", std::chrono::seconds(120),
                          kill, setup);
}

void write_texts(const testing::TempDir& root, const std::string& folder, const Texts& texts) {
  root.make_dir(folder);
  for (const auto& [name, text] : texts) root.write(folder + "/" + name, text);
}

Texts folder_texts(const fs::path& folder) {
  Texts texts;
  for (const auto& entry : fs::directory_iterator(folder)) {
    texts[entry.path().filename().string()] = e2e::read_host_file(entry.path());
  }
  return texts;
}

// The base of the installed classic program, run unattended on the texts
// with the destination address typed at its prompt.
std::map<std::string, std::string> classic_base(const Texts& texts, const std::string& site) {
  RunDirectory run(true);
  run.link_program_from(e2e::installed().classic);
  for (const auto& [name, text] : texts) run.add_input(name, text);
  const RunResult r = run.run(site + "\n");
  EXPECT_EQ(r.exit_status, 0) << run_summary(r);
  return masked_tree(fs::path(run.path()) / "htm_out");
}

// The sample texts with one more, so that a new base differs from the old.
Texts grown_texts() {
  Texts texts = e2e::sample_texts();
  texts["doc 7.txt"] = "a seventh text about lanterns and harbors\r\n";
  return texts;
}

TEST(FrontDoor, TheBaseIsTheClassicRunsWholeAndInputIsUntouched) {
  struct Case {
    std::string input;  // empty: the sample texts of the tests, copied in
    std::string site;
  };
  const std::string samples = std::string(DOCBASE_SOURCE_DIR) + "/samples";
  for (const Case& c : {Case{samples, ""}, Case{"", "www.dest.example"}}) {
    SCOPED_TRACE(c.input + " --site '" + c.site + "'");
    testing::TempDir root(false);
    std::string input = c.input;
    if (input.empty()) {
      write_texts(root, "texts", e2e::sample_texts());
      input = "texts";
    }
    const fs::path input_path = fs::path(root.path()) / input;
    const auto inputs = tree(input_path);
    std::vector<std::string> args{"build", input, "-o", "site"};
    if (!c.site.empty()) args.insert(args.end(), {"--site", c.site});
    const RunResult r = docbase(root.path(), args);
    ASSERT_EQ(r.exit_status, 0) << run_summary(r);
    EXPECT_EQ(r.out, "Home page: site/index.htm\n");
    expect_same_base(classic_base(folder_texts(input_path), c.site),
                     masked_tree(fs::path(root.path()) / "site"));
    EXPECT_EQ(tree(input_path), inputs);
    // Nothing but the output beside the input.
    const std::vector<std::string> beside =
        c.input.empty() ? std::vector<std::string>{"site", "texts"} : std::vector<std::string>{"site"};
    EXPECT_EQ(root.names(), beside);
  }
}

TEST(FrontDoor, EveryRefusalIsOneLineAndWritesNothing) {
  testing::TempDir root(false);
  write_texts(root, "texts", {{"a.txt", "alpha words\r\n"}});
  root.write("notes.md", "x");
  root.write("notexts/a.md", "x");
  root.write("other/keep.jpg", "x");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"build", "missing", "-o", "site"}, "docbase: input folder 'missing' does not exist"},
      {{"build", "notes.md", "-o", "site"}, "docbase: input 'notes.md' is not a folder"},
      {{"build", "notexts", "-o", "site"}, "docbase: input folder 'notexts' holds no *.txt file"},
      {{"build", "texts", "-o", "texts/"}, "docbase: output 'texts' is the input folder"},
      {{"build", "texts", "-o", "texts/site"},
       "docbase: output 'texts/site' lies inside the input folder 'texts'"},
      {{"build", "texts", "-o", "other"},
       "docbase: output folder 'other' is not empty and holds no document base (no index.htm "
       "and files_list.htm); give --force to replace it"},
      {{"build", "texts", "-o", "notes.md", "--force"}, "docbase: output 'notes.md' is not a folder"},
      {{"build", "texts", "-o", "missing/site"},
       "docbase: the folder 'missing' that would hold the output does not exist"},
  };
  const auto before = tree(root.path());
  for (const auto& [args, line] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const RunResult r = docbase(root.path(), args);
    EXPECT_EQ(r.exit_status, 1) << run_summary(r);
    EXPECT_EQ(r.err, line + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tree(root.path()), before);
  }
}

TEST(FrontDoor, AnOutputWhoseFolderCannotBeWrittenIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to run as another user";
  testing::TempDir root(false);
  write_texts(root, "texts", {{"a.txt", "alpha words\r\n"}});
  root.make_dir("locked");
  // The installed program and the texts must be open to that user.
  ::chmod(fs::path(e2e::installed().docbase).parent_path().parent_path().c_str(), 0755);
  ::chmod(root.path().c_str(), 0755);
  ::chmod((root.path() + "/texts").c_str(), 0755);
  const auto before = tree(root.path());
  const RunResult r = docbase(root.path(), {"build", "texts", "-o", "locked/site"}, nullptr, true);
  EXPECT_EQ(r.exit_status, 1) << run_summary(r);
  const std::string locked = fs::canonical(root.path() + "/locked").string();
  EXPECT_EQ(r.err, "docbase: cannot write in '" + locked + "', the folder that holds the output\n");
  EXPECT_EQ(tree(root.path()), before);
}

TEST(FrontDoor, UsageErrorsExitWithTwoHelpAndVersionWithZero) {
  testing::TempDir root(false);
  for (const auto& [args, line] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"build", "texts", "-o", "site", "--bogus"}, "docbase: unknown option '--bogus'"},
           {{"build", "texts", "-o"}, "docbase: option -o needs a folder"},
           {{}, "docbase: no command given"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const RunResult r = docbase(root.path(), args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_TRUE(r.err.starts_with(line + "\nUsage: docbase build INPUT_DIR -o OUTPUT_DIR")) << r.err;
    EXPECT_TRUE(r.err.ends_with("Try 'docbase --help' for more information.\n")) << r.err;
    EXPECT_EQ(r.out, "");
  }
  const RunResult help = docbase(root.path(), {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: docbase build INPUT_DIR -o OUTPUT_DIR")) << help.out;
  EXPECT_EQ(help.err, "");
  const RunResult version = docbase(root.path(), {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_TRUE(version.out.starts_with("docbase ")) << version.out;
  EXPECT_NE(version.out.find("\nmemory budget:"), std::string::npos) << version.out;
  EXPECT_EQ(root.names(), std::vector<std::string>{});
}

// A disk that runs out of room: each build that fails leaves the previous
// base exactly as it was and nothing beside it; the build with room
// replaces it.
TEST(FrontDoor, AFailingBuildLeavesThePreviousOutputIntact) {
  testing::TempDir root(false);
  e2e::SmallDisk disk(root.path() + "/disk");
  if (!disk.refused().empty()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.refused();
  write_texts(root, "texts", e2e::sample_texts());
  const std::vector<std::string> args{"build", "texts", "-o", "disk/site"};
  const RunResult first = docbase(root.path(), args);
  ASSERT_EQ(first.exit_status, 0) << run_summary(first);
  const auto old_base = tree(root.path() + "/disk/site");
  std::uint64_t base_bytes = 0;
  for (const auto& [name, bytes] : old_base) base_bytes += bytes.size();

  write_texts(root, "texts", grown_texts());
  int failed = 0;
  for (std::uint64_t room = base_bytes / 16;; room *= 2) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    ASSERT_LT(room, 48u << 20) << "no room was enough";
    disk.leave_room(room, 0);
    const RunResult r = docbase(root.path(), args);
    disk.leave_room(0, 0);
    if (r.exit_status == 0) break;
    ++failed;
    EXPECT_EQ(r.exit_status, 1) << run_summary(r);
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << run_summary(r);
    EXPECT_TRUE(r.err.ends_with("docbase: nothing was published; disk/site is as it was\n"))
        << run_summary(r);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(tree(root.path() + "/disk/site") == old_base);
    EXPECT_EQ(root.names("disk"), std::vector<std::string>{"site"});
  }
  EXPECT_GE(failed, 2);
  expect_same_base(classic_base(grown_texts(), ""), masked_tree(root.path() + "/disk/site"));
  EXPECT_EQ(root.names("disk"), std::vector<std::string>{"site"});
}

// SIGKILL at points spread over the build, found by its progress lines:
// the output is the old base whole or, when the kill came after the
// publication, the new one; the next build removes what the killed one
// left and succeeds.
TEST(FrontDoor, AKilledBuildLeavesTheOutputAsItWasAndTheNextBuildSucceeds) {
  using std::chrono::milliseconds;
  const auto new_base = classic_base(grown_texts(), "");
  const std::vector<std::string> args{"build", "texts", "-o", "site"};
  const KillPoint points[] = {
      {"", "", milliseconds(0), "docbase: 1%"},   {"", "", milliseconds(0), "docbase: 20%"},
      {"", "", milliseconds(0), "docbase: 40%"},  {"", "", milliseconds(0), "docbase: 50%"},
      {"", "", milliseconds(3), "docbase: 50%"},  {"", "", milliseconds(0), "docbase: 80%"},
      {"", "", milliseconds(0), "docbase: 90%"},  {"", "", milliseconds(0), "docbase: 100%"},
  };
  int killed = 0;
  for (const auto& point : points) {
    SCOPED_TRACE("kill at " + point.error + " + " + std::to_string(point.delay.count()) + " ms");
    testing::TempDir root(false);
    write_texts(root, "texts", e2e::sample_texts());
    ASSERT_EQ(docbase(root.path(), args).exit_status, 0);
    const auto old_base = tree(root.path() + "/site");
    write_texts(root, "texts", grown_texts());
    const auto inputs = tree(root.path() + "/texts");

    const RunResult r = docbase(root.path(), args, &point);
    if (r.exit_status == 128 + SIGKILL) {
      ++killed;
      // The old base, or the new one whole when the kill came after the
      // rename.
      const auto site = tree(root.path() + "/site");
      EXPECT_TRUE(site == old_base || masked_tree(root.path() + "/site") == new_base);
    } else {
      EXPECT_EQ(r.exit_status, 0) << run_summary(r);
      expect_same_base(new_base, masked_tree(root.path() + "/site"));
    }
    EXPECT_EQ(tree(root.path() + "/texts"), inputs);

    const RunResult again = docbase(root.path(), args);
    ASSERT_EQ(again.exit_status, 0) << run_summary(again);
    expect_same_base(new_base, masked_tree(root.path() + "/site"));
    EXPECT_EQ(root.names(), (std::vector<std::string>{"site", "texts"}));
    EXPECT_EQ(tree(root.path() + "/texts"), inputs);
  }
  EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace docbase
