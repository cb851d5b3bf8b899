/*
 * Runs the folder stages on a temporary directory and checks what is left on disk, what reached
 * each console stream and the exit status. The success cases use a plain TestEnv. The stop cases
 * either put a file or a link in a folder's place or wrap the file system so that one folder
 * fails. A wrapper needs an Env and a RunContext of its own, built over the console and clock of
 * the TestEnv: the stage then sees the wrapper, while the checks still read the same console. The
 * last two tests share kFolderUses.
 */
#include <gtest/gtest.h>
#include <unistd.h>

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
  // folder_listed leaves the listing it wrote; its callers find the file in the working directory
  // afterwards.
  EXPECT_TRUE(t.dir.exists("dir_01.txt"));

  EXPECT_FALSE(folder_in_full_listing(t.ctx, "dir_cur.txt", "htm_out"));
  // The folder is in capitals and the name looked for is not: listing lines are lower-cased before
  // the search, the name is taken as given, so callers have to pass it in lower case.
  t.dir.make_dir("HTM_OUT");
  EXPECT_TRUE(folder_in_full_listing(t.ctx, "dir_cur.txt", "htm_out"));
}

TEST(WorkFoldersTest, ResetHtmInRemovesItsFilesAndCreatesItEmpty) {
  TestEnv t;
  t.dir.write("htm_in/old.htm", "old");
  // A file the deletion missed would keep htm_in from being removed and so would still be in it at
  // the end.
  t.dir.write("htm_in/OLD2.HTML", "old");
  reset_htm_in(t.ctx);
  EXPECT_EQ(t.dir.names("htm_in"), std::vector<std::string>{});

  // Here folder_listed finds no htm_in, so the removal is skipped and the folder is only created.
  TestEnv fresh;
  reset_htm_in(fresh.ctx);
  EXPECT_TRUE(fresh.dir.exists("htm_in"));
}

TEST(WorkFoldersTest, WorkFoldersAreEmptiedWhenPresentAndCreatedWhenNot) {
  TestEnv t;
  // Only txt_wrk exists beforehand, so one call takes both ways through empty_or_create: txt_wrk
  // is emptied, htm_wrk is created.
  t.dir.write("txt_wrk/old.txt", "old");
  t.dir.write("txt_wrk/page.htm", "old");
  prepare_work_folders(t.ctx);
  EXPECT_EQ(t.dir.names("txt_wrk"), std::vector<std::string>{});
  EXPECT_EQ(t.dir.names("htm_wrk"), std::vector<std::string>{});
  // folder_stop draws its screen on standard output, so an empty one shows that neither it nor a
  // command wrote there.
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
  // The names mix extensions and letter case across the three patterns; x.htmx has to go too, as
  // an extension that merely begins like a page's. A.txt and a.TXT are two files, yet
  // delete_listed_files lower-cases both lines to a.txt, and both files must be gone after it.
  for (const char* name : {"page_01.htm", "old.html", "Y.HTM", "a.list", "OUT_NULL.LIST",
                           "notes.txt", "A.txt", "a.TXT", "dir_01.txt", "x.htmx"}) {
    t.dir.write(name, "leftover");
  }
  // None of these matches a pattern: htmfile begins like a page but has no extension, and the .exe
  // name holds dots without ending in a deleted one.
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
  // The patterns name no folder, so files with the same extensions inside txt_in and htm_in are
  // out of their reach.
  EXPECT_EQ(t.dir.names("txt_in"), (std::vector<std::string>{"a.txt", "b.htm"}));
  EXPECT_EQ(t.dir.names("htm_in"), std::vector<std::string>{"src.htm"});
}

// The temporary files of a run killed part-way: hidden from every listing
// by the colon in their names, so only this removal finds them.
TEST(LeftoverRemovalTest, DeletesTheTemporariesOfAKilledRun) {
  TestEnv t;
  for (const char* name : {"sort-chunk-2:tmp", "line-sort-merge-7:tmp", "a.b:tmp"}) {
    t.dir.write(name, "temporary");
  }
  // The ending of a temporary stands in the middle of this name, which does not make the file one.
  t.dir.write("notes:tmp.dat", "not a temporary");
  // Named like a temporary, but remove_temporaries passes over folders before it looks at the
  // name.
  t.dir.make_dir("folder:tmp");
  remove_leftovers(t.ctx);
  for (const char* name : {"sort-chunk-2:tmp", "line-sort-merge-7:tmp", "a.b:tmp"}) {
    EXPECT_FALSE(t.dir.exists(name)) << name;
  }
  EXPECT_TRUE(t.dir.exists("notes:tmp.dat"));
  EXPECT_TRUE(t.dir.exists("folder:tmp"));
}

TEST(LeftoverRemovalTest, HtmOutHoldingASubfolderStays) {
  TestEnv t;
  // remove_folder deletes files only, so sub survives, and the removal of a folder that is not
  // empty then fails. That failure does not stop the run.
  t.dir.write("htm_out/sub/x.htm", "kept");
  t.dir.write("htm_out/y.htm", "gone");
  remove_leftovers(t.ctx);
  EXPECT_EQ(t.dir.names("htm_out"), std::vector<std::string>{"sub"});
  EXPECT_TRUE(t.dir.exists("htm_out/sub/x.htm"));
}

// The real file system, refusing to create the named folders.
class RefusingFileSystem : public FileSystemWrapper {
 public:
  RefusingFileSystem(FileSystem& real, std::set<std::string> refused)
      : FileSystemWrapper(real), refused_(std::move(refused)) {}
  // The path is lower-cased before the lookup, so the set must hold lower-case names. Only the
  // folder itself is refused; a path that leads into it goes to the real file system.
  FsStatus make_dir(std::string_view p) override {
    if (refused_.count(lower(p))) return FsStatus::not_allowed;
    return target().make_dir(p);
  }

 private:
  std::set<std::string> refused_;
};

// One refused folder, the stage run against it and the text it must print. waits_for_a_key also
// picks the stream: all of standard output for a folder_stop screen, the end of standard error for
// a stop by require_usable_folder.
struct StopCase {
  const char* refused;
  std::function<void(RunContext&)> stage;
  std::string expected_out;
  bool waits_for_a_key;
};

TEST(FolderStopTest, FolderThatCannotBeCreatedStopsTheRun) {
  // Rule lengths as folder_stop draws them: the messages of 32 and 42 characters get as many
  // hyphens, while the txt_wrk message has 34 characters and gets the 28 passed with it.
  const StopCase cases[] = {
      {"htm_in", reset_htm_in,
       std::string(32, '-') + "\nsubfolder htm_in must be created\n\n"
                              "<...> any key to continue and end\n",
       true},
      {"txt_wrk", prepare_work_folders,
       std::string(28, '-') + "\nSubfolder txt_wrk must be created.\n\n"
                              "<...> any key to continue and end\n",
       true},
      {"htm_out", create_output_folders,
       std::string(42, '-') + "\nsubfolders htm_in, htm_out must be created\n\n"
                              "<...> any key to continue and end\n",
       true},
      // No listing verifies these two, but no page could be written
      // without them.
      {"htm_wrk", prepare_work_folders, "cannot use folder htm_wrk: it cannot be created\n", false},
      {"htm_in", create_output_folders, "cannot use folder htm_in: it cannot be created\n", false},
  };
  for (const auto& c : cases) {
    TestEnv t;
    RefusingFileSystem fs(*t.fs, {c.refused});
    Env env{fs, t.console, t.clock};
    RunContext ctx(env, testing::test_build_settings());
    // One key is waiting, enough for a stop that asks for it; whether it is still there afterwards
    // tells the two kinds of stop apart.
    t.console.keys = {"x"};
    EXPECT_EQ(exit_status_of([&] { c.stage(ctx); }), 1) << c.refused;
    // The screens of the stops on standard output; the one-line stops end
    // standard error, after the refused commands' messages.
    if (c.waits_for_a_key) {
      EXPECT_EQ(t.console.out, c.expected_out) << c.refused;
    } else {
      EXPECT_EQ(t.console.out, "") << c.refused;
      EXPECT_TRUE(t.console.err.ends_with(c.expected_out)) << c.refused << ": " << t.console.err;
    }
    EXPECT_EQ(t.console.keys.empty(), c.waits_for_a_key) << c.refused;
  }
}

// Where each folder is first used, and what the run has done before.
struct FolderUseCase {
  // In lower case; the tests make the capital form themselves.
  const char* folder;
  std::function<void(RunContext&)> stages;
};

const FolderUseCase kFolderUses[] = {
    {"htm_out", discover_input},
    {"txt_in", discover_input},
    {"htm_in", reset_htm_in},
    {"txt_wrk", prepare_work_folders},
    {"htm_wrk", prepare_work_folders},
    {"htm_in", [](RunContext& ctx) {
       reset_htm_in(ctx);
       ctx.fs.remove_dir("htm_in");
       create_output_folders(ctx);
     }},
    {"htm_out", create_output_folders},
};

// Whatever stands in a folder's place, the run stops before it writes,
// deletes or reads anything through it: one line, exit status 1.
TEST(FolderStopTest, FolderThatCannotServeStopsAtOnce) {
  // Something that stands where a folder should. place puts it into dir under name, outside is a
  // second directory that links may lead to, and reason is the text expected from unusable_reason.
  // A failed ASSERT inside place leaves only that function, not the test.
  struct Obstacle {
    const char* kind;
    std::function<void(const testing::TempDir& dir, const std::string& name,
                       const std::string& outside)>
        place;
    const char* reason;
  };
  const Obstacle obstacles[] = {
      {"file", [](const auto& dir, const auto& name, const auto&) { dir.write(name, "file"); },
       "it is not a folder"},
      {"link out",
       [](const auto& dir, const auto& name, const auto& outside) {
         ASSERT_EQ(::symlink(outside.c_str(), (dir.path() + "/" + name).c_str()), 0);
       },
       "it is a link"},
      {"dangling link out",
       [](const auto& dir, const auto& name, const auto& outside) {
         // A check that followed this link would find nothing and call the folder missing, which
         // require_usable_folder lets pass for a folder still to be created; it has to be seen as
         // a link first.
         ASSERT_EQ(::symlink((outside + "/gone").c_str(), (dir.path() + "/" + name).c_str()), 0);
       },
       "it is a link"},
      // A link that stays inside is no better: through it the run would
      // empty the folder it leads to, txt_in among them.
      {"link to txt_in",
       [](const auto& dir, const auto& name, const auto&) {
         dir.write("txt_in/a.txt", "text");
         // txt_in cannot link to itself, so for that folder the real one is moved to
         // real_in/txt_in and the link leads there. The relative targets keep both links inside
         // the working directory.
         if (lower(name) != "txt_in") {
           ASSERT_EQ(::symlink("txt_in", (dir.path() + "/" + name).c_str()), 0);
         } else {
           dir.make_dir("real_in");
           ASSERT_EQ(::rename((dir.path() + "/txt_in").c_str(), (dir.path() + "/real_in/txt_in").c_str()), 0);
           ASSERT_EQ(::symlink("real_in/txt_in", (dir.path() + "/" + name).c_str()), 0);
         }
       },
       "it is a link"},
  };
  for (const auto& use : kFolderUses) {
    for (const auto& obstacle : obstacles) {
      // The stages ask for the lower-case name, but the message must show the entry as it stands
      // on disk: a link named HTM_OUT gives "cannot use folder HTM_OUT: it is a link".
      for (const bool capitals : {false, true}) {
        const std::string name = capitals ? upper(use.folder) : use.folder;
        SCOPED_TRACE(name + " as " + obstacle.kind);
        testing::TempDir outside(false);
        outside.write("sentinel.txt", "kept");
        TestEnv t;
        // When txt_in is the folder under test, the obstacle needs its place, so no real one may
        // be there yet.
        if (std::string(use.folder) != "txt_in") t.dir.write("txt_in/a.txt", "text");
        obstacle.place(t.dir, name, outside.path());
        EXPECT_EQ(exit_status_of([&] { use.stages(t.ctx); }), 1);
        EXPECT_EQ(t.console.err, "cannot use folder " + name + ": " + obstacle.reason + "\n");
        EXPECT_EQ(t.console.out, "");
        // A deletion through the link would take the sentinel, and a write through it would add a
        // second name.
        EXPECT_EQ(outside.names(), std::vector<std::string>{"sentinel.txt"});
        // With a file or an outside link in place of txt_in there is no text to compare.
        if (t.dir.exists("txt_in/a.txt")) {
          EXPECT_EQ(t.dir.read("txt_in/a.txt"), "text");
        }
      }
    }
  }
}

// The superuser passes every permission check, so a file system that
// refuses one folder stands in for a folder without permission.
class DenyingFileSystem : public FileSystemWrapper {
 public:
  // The name is compared with a lower-cased path and not folded itself, so it must be given in
  // lower case.
  DenyingFileSystem(FileSystem& real, std::string denied)
      : FileSystemWrapper(real), denied_(std::move(denied)) {}
  FolderState folder_state(std::string_view p, bool for_writing) override {
    // Only a usable folder turns into a denied one; a missing folder or a link keeps its own
    // state, and its own message.
    if (lower(p) == denied_ && target().folder_state(p, for_writing) == FolderState::usable) {
      return FolderState::denied;
    }
    return target().folder_state(p, for_writing);
  }

 private:
  std::string denied_;
};

TEST(FolderStopTest, FolderWithoutPermissionStopsAtOnce) {
  for (const auto& use : kFolderUses) {
    SCOPED_TRACE(use.folder);
    TestEnv t;
    t.dir.write("txt_in/a.txt", "text");
    // The folders must exist, because the wrapper denies only what would be usable: a missing one
    // would pass the first check and be created.
    for (const char* folder : {"htm_out", "htm_in", "txt_wrk", "htm_wrk"}) t.dir.make_dir(folder);
    DenyingFileSystem fs(*t.fs, use.folder);
    Env env{fs, t.console, t.clock};
    RunContext ctx(env, testing::test_build_settings());
    EXPECT_EQ(exit_status_of([&] { use.stages(ctx); }), 1);
    // The whole of standard error is compared, so no command may have failed and written a message
    // before the stop.
    EXPECT_EQ(t.console.err, "cannot use folder " + std::string(use.folder) + ": permission denied\n");
  }
}

}  // namespace
}  // namespace docbase
