#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "run/strings.h"
#include "support/test_env.h"
#include "workspace/workspace.h"
#include "workspace/workspace_test_support.h"

namespace docbase {
namespace {

using testing::exit_status_of;
using testing::TestEnv;

TEST(FolderPresenceTest, LooksForTheNameInsideListingLines) {
  TestEnv t;
  EXPECT_FALSE(folder_listed(t.ctx, "dir_01.txt", "txt_wrk"));
  t.dir.write("txt_wrk.bak", "");  // has a dot: not listed by "*."
  EXPECT_FALSE(folder_listed(t.ctx, "dir_01.txt", "txt_wrk"));
  t.dir.write("OLD_TXT_WRK_NOTES", "");  // extension-less, holds the name
  EXPECT_TRUE(folder_listed(t.ctx, "dir_01.txt", "txt_wrk"));
  EXPECT_TRUE(t.dir.exists("dir_01.txt"));

  EXPECT_FALSE(folder_in_full_listing(t.ctx, "dir_cur.txt", "htm_out"));
  t.dir.make_dir("HTM_OUT");
  EXPECT_TRUE(folder_in_full_listing(t.ctx, "dir_cur.txt", "htm_out"));
}

TEST(WorkFoldersTest, ResetHtmInRemovesItsFilesAndCreatesItEmpty) {
  TestEnv t;
  t.dir.write("htm_in/old.htm", "old");
  t.dir.write("htm_in/OLD2.HTML", "old");
  reset_htm_in(t.ctx);
  EXPECT_EQ(t.dir.names("htm_in"), std::vector<std::string>{});

  TestEnv fresh;
  reset_htm_in(fresh.ctx);
  EXPECT_TRUE(fresh.dir.exists("htm_in"));
}

TEST(WorkFoldersTest, WorkFoldersAreEmptiedWhenPresentAndCreatedWhenNot) {
  TestEnv t;
  t.dir.write("txt_wrk/old.txt", "old");
  t.dir.write("txt_wrk/page.htm", "old");
  prepare_work_folders(t.ctx);
  EXPECT_EQ(t.dir.names("txt_wrk"), std::vector<std::string>{});
  EXPECT_EQ(t.dir.names("htm_wrk"), std::vector<std::string>{});
  EXPECT_EQ(t.console.out, "");
}

TEST(WorkFoldersTest, CreateOutputFoldersMakesBoth) {
  TestEnv t;
  create_output_folders(t.ctx);
  EXPECT_EQ(t.dir.names("htm_in"), std::vector<std::string>{});
  EXPECT_EQ(t.dir.names("htm_out"), std::vector<std::string>{});
}

TEST(LeftoverRemovalTest, DeletesWorkingFilesAndHtmOut) {
  TestEnv t;
  for (const char* name : {"page_01.htm", "old.html", "Y.HTM", "a.list", "OUT_NULL.LIST",
                           "notes.txt", "A.txt", "a.TXT", "dir_01.txt", "x.htmx"}) {
    t.dir.write(name, "leftover");
  }
  for (const char* name : {"keep.dat", "www.example.com.exe", "htmfile"}) t.dir.write(name, "k");
  t.dir.write("htm_out/page_01.htm", "old");
  t.dir.write("htm_out/Index.HTM", "old");
  t.dir.write("htm_out/f_01.txt", "old");
  t.dir.write("txt_in/a.txt", "input");
  t.dir.write("txt_in/b.htm", "input");
  t.dir.write("htm_in/src.htm", "source page");

  remove_leftovers(t.ctx);

  std::set<std::string> left;
  for (const auto& name : t.dir.names()) left.insert(name);
  // Only the files written after the deletions are left: the listing of the
  // extension-less entries and the output of the htm_out removal.
  EXPECT_EQ(left, (std::set<std::string>{"dir_01.txt", "htm_in", "htmfile", "keep.dat",
                                         "out_null.list", "txt_in", "www.example.com.exe"}));
  EXPECT_EQ(t.dir.names("txt_in"), (std::vector<std::string>{"a.txt", "b.htm"}));
  EXPECT_EQ(t.dir.names("htm_in"), std::vector<std::string>{"src.htm"});
}

TEST(LeftoverRemovalTest, HtmOutHoldingASubfolderStays) {
  TestEnv t;
  t.dir.write("htm_out/sub/x.htm", "kept");
  t.dir.write("htm_out/y.htm", "gone");
  remove_leftovers(t.ctx);
  EXPECT_EQ(t.dir.names("htm_out"), std::vector<std::string>{"sub"});
  EXPECT_TRUE(t.dir.exists("htm_out/sub/x.htm"));
}

// The real file system, refusing to create the named folders.
class RefusingFileSystem : public FileSystem {
 public:
  RefusingFileSystem(FileSystem& real, std::set<std::string> refused)
      : real_(real), refused_(std::move(refused)) {}
  std::unique_ptr<InputFile> open_read(std::string_view p) override { return real_.open_read(p); }
  std::unique_ptr<OutputFile> open_write(std::string_view p, bool append) override {
    return real_.open_write(p, append);
  }
  std::unique_ptr<OutputFile> try_open_write(std::string_view p, bool append,
                                             FsStatus* status) override {
    return real_.try_open_write(p, append, status);
  }
  FsStatus list(std::string_view folder, std::vector<DirEntry>* entries) override {
    return real_.list(folder, entries);
  }
  std::optional<DirEntry> stat(std::string_view p) override { return real_.stat(p); }
  FsStatus make_dir(std::string_view p) override {
    if (refused_.count(lower(p))) return FsStatus::not_allowed;
    return real_.make_dir(p);
  }
  FsStatus remove_dir(std::string_view p) override { return real_.remove_dir(p); }
  FsStatus remove_file(std::string_view p) override { return real_.remove_file(p); }
  FsStatus rename(std::string_view p, std::string_view n) override { return real_.rename(p, n); }
  FsStatus copy_file(std::string_view f, std::string_view to) override {
    return real_.copy_file(f, to);
  }
  std::string working_directory() override { return real_.working_directory(); }
  std::string host_path(std::string_view p) override { return real_.host_path(p); }

 private:
  FileSystem& real_;
  std::set<std::string> refused_;
};

struct StopCase {
  const char* refused;
  std::function<void(RunContext&)> stage;
  std::string expected_out;  // empty: the stage goes on
};

TEST(FolderStopTest, FolderThatCannotBeCreatedStopsTheRun) {
  const StopCase cases[] = {
      {"htm_in", reset_htm_in,
       std::string(32, '-') + "\nsubfolder htm_in must be created\n\n"
                              "<...> any key to continue and end\n"},
      {"txt_wrk", prepare_work_folders,
       std::string(28, '-') + "\nSubfolder txt_wrk must be created.\n\n"
                              "<...> any key to continue and end\n"},
      {"htm_out", create_output_folders,
       std::string(42, '-') + "\nsubfolders htm_in, htm_out must be created\n\n"
                              "<...> any key to continue and end\n"},
      {"htm_wrk", prepare_work_folders, ""},   // not verified
      {"htm_in", create_output_folders, ""},   // verified at its reset only
  };
  for (const auto& c : cases) {
    TestEnv t;
    RefusingFileSystem fs(*t.fs, {c.refused});
    Env env{fs, t.console, t.clock};
    RunContext ctx(env, testing::test_build_settings());
    t.console.keys = {"x"};
    const int status = exit_status_of([&] { c.stage(ctx); });
    if (c.expected_out.empty()) {
      EXPECT_EQ(status, -1) << c.refused;
      EXPECT_EQ(t.console.out, "") << c.refused;
    } else {
      EXPECT_EQ(status, 1) << c.refused;
      EXPECT_EQ(t.console.out, c.expected_out) << c.refused;
      EXPECT_TRUE(t.console.keys.empty()) << "any key ends it";
    }
  }
}

}  // namespace
}  // namespace docbase
