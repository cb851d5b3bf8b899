/*
 * Runs a HeldFileSystem over a real temporary directory and compares two views: what callers see
 * through it, and what the directory holds when read directly. The first test makes changes,
 * checks both views, commits and checks the directory again. The second tries operations that must
 * be refused, then drops the object without a commit and expects the directory's names to be
 * unchanged.
 */
#include "platform/held_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/posix_env.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::read_all;
using testing::TempDir;
using testing::write_all;

// Marks folders with a trailing slash and sorts the names, because list puts held files after the
// entries from below.
std::vector<std::string> listed(FileSystem& fs) {
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs.list("", &entries), FsStatus::ok);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name + (e.is_dir ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

// While holding, the files read, list and delete as they would on disk,
// and nothing reaches the disk; commit writes what is held there.
TEST(HeldFileSystem, HoldsEveryChangeUntilCommitted) {
  TempDir dir;
  dir.write("Key.Select.txt", "old key");
  dir.write("check_x.txt", "old check");
  dir.write("keep.txt", "kept");
  dir.make_dir("txt_in");
  dir.write("txt_in/a.txt", "text");
  auto disk = make_posix_file_system(dir.path());
  HeldFileSystem held(*disk);

  // The name differs in case from the file on disk, which must keep its own spelling: the listings
  // below expect Key.Select.txt.
  write_all(held, "key.select.txt", "new key");
  write_all(held, "out_null.txt", "one ");
  // Appends under another spelling, which must reach the same held file: "one " and "two" make the
  // 7 bytes that stat reports below.
  write_all(held, "OUT_NULL.TXT", "two", true);
  EXPECT_EQ(held.remove_file("check_x.txt"), FsStatus::ok);
  EXPECT_EQ(held.rename("keep.txt", "kept.txt"), FsStatus::ok);
  EXPECT_EQ(held.copy_file("txt_in\\a.txt", "copy.txt"), FsStatus::ok);
  // A second removal must find nothing, although the file is still on disk.
  EXPECT_EQ(held.remove_file("check_x.txt"), FsStatus::file_not_found);

  EXPECT_EQ(read_all(held, "KEY.SELECT.TXT"), "new key");
  EXPECT_EQ(read_all(held, "out_null.txt"), "one two");
  EXPECT_EQ(read_all(held, "check_x.txt"), "<missing>");
  EXPECT_EQ(held.stat("out_null.txt")->size, 7u);
  EXPECT_FALSE(held.stat("keep.txt"));
  EXPECT_EQ(listed(held), (std::vector<std::string>{"Key.Select.txt", "copy.txt", "kept.txt",
                                                    "out_null.txt", "txt_in/"}));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"Key.Select.txt", "check_x.txt", "keep.txt",
                                                   "txt_in"}));
  EXPECT_EQ(dir.read("Key.Select.txt"), "old key");

  held.commit();
  EXPECT_FALSE(held.holding());
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"Key.Select.txt", "copy.txt", "kept.txt",
                                                   "out_null.txt", "txt_in"}));
  EXPECT_EQ(dir.read("Key.Select.txt"), "new key");
  EXPECT_EQ(dir.read("out_null.txt"), "one two");
  EXPECT_EQ(dir.read("copy.txt"), "text");
  // From now on every call goes straight through.
  write_all(held, "txt_in\\b.txt", "b");
  EXPECT_EQ(dir.read("txt_in/b.txt"), "b");
}

// What cannot be held fails as it would on disk (a folder in the way), or
// is refused; a held file system that is never committed leaves no trace.
TEST(HeldFileSystem, RefusesWhatItCannotHoldAndLeavesNoTrace) {
  TempDir dir;
  dir.make_dir("check_01.txt");
  dir.make_dir("txt_in");
  const auto before = dir.names();
  auto disk = make_posix_file_system(dir.path());
  {
    HeldFileSystem held(*disk);
    FsStatus status = FsStatus::ok;
    try {
      // The spelling differs from the folder's, so this also checks that the folder is found
      // regardless of case.
      held.try_open_write("CHECK_01.TXT", false, &status);
      ADD_FAILURE() << "written over a folder";
    } catch (const WriteFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), "Is a directory");
    }
    EXPECT_THROW(held.open_write("txt_in\\x.txt", false), WriteFailure);
    // The target is checked before the source is opened, so the throw comes from the subfolder in
    // the target path, not from the source being a folder.
    EXPECT_THROW(held.copy_file("check_01.txt", "txt_in\\x.txt"), WriteFailure);
    EXPECT_EQ(held.make_dir("htm_in"), FsStatus::not_allowed);
    EXPECT_EQ(held.remove_dir("txt_in"), FsStatus::not_allowed);
    EXPECT_EQ(held.remove_file("check_01.txt"), FsStatus::not_allowed);
    EXPECT_EQ(held.link_file("a.txt", "b.txt"), FsStatus::not_allowed);
    write_all(held, "dir_01.txt", "listing");
    // A folder below counts as a taken name, just as a file would.
    EXPECT_EQ(held.rename("dir_01.txt", "check_01.txt"), FsStatus::already_exists);
  }
  // The inner block has ended, so the held file system is gone with dir_01.txt still uncommitted.
  EXPECT_EQ(dir.names(), before);
}

}  // namespace
}  // namespace docbase
