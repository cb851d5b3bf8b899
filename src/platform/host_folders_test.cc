// The host folder calls of the front door: a tree removed without following
// its links, a file taken by hard link and only read, a publication that
// never leaves its name empty nor takes a name in use.
#include "platform/host_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/test_env.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// One link leads to a folder and the other to a file, and they sit at different depths, so both
// the walk down and the top level meet a link. The names and the text outside show that neither
// target was touched.
TEST(HostFolders, ATreeGoesWithItsLinksButNotWhatTheyLeadTo) {
  TempDir dir(false);
  dir.write("outside/kept.txt", "kept");
  dir.write("tree/a/b/file.txt", "x");
  fs::create_symlink(dir.path() + "/outside", dir.path() + "/tree/a/folder_link");
  fs::create_symlink(dir.path() + "/outside/kept.txt", dir.path() + "/tree/file_link");
  EXPECT_TRUE(host_remove_tree(dir.path() + "/tree"));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"outside"});
  EXPECT_EQ(dir.read("outside/kept.txt"), "kept");
  // A link in the tree's own place is removed, not followed.
  fs::create_symlink(dir.path() + "/outside", dir.path() + "/link");
  EXPECT_TRUE(host_remove_tree(dir.path() + "/link"));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"outside"});
  // A path that is not there counts as removed, so a caller need not look first.
  EXPECT_TRUE(host_remove_tree(dir.path() + "/missing"));
}

TEST(HostFolders, AFileIsTakenByHardLinkThroughALink) {
  TempDir dir(false);
  dir.write("texts/a.txt", "alpha");
  fs::create_symlink(dir.path() + "/texts/a.txt", dir.path() + "/texts/via.txt");
  dir.make_dir("work");
  std::string reason;
  // The source is a symbolic link, and the new name must share the data of the file it leads to. A
  // hard link to the symbolic link itself would leave the count of a.txt at 1, not 2.
  EXPECT_EQ(host_take_file(dir.path() + "/texts/via.txt", dir.path() + "/work/b.txt", &reason),
            TakenAs::link);
  EXPECT_EQ(fs::hard_link_count(dir.path() + "/texts/a.txt"), 2u);
  EXPECT_EQ(dir.read("work/b.txt"), "alpha");
  EXPECT_EQ(host_take_file(dir.path() + "/texts/none.txt", dir.path() + "/work/c.txt", &reason),
            TakenAs::unreadable);
  // The name b.txt already bears this very file, and the call still refuses it rather than
  // reporting success.
  EXPECT_EQ(host_take_file(dir.path() + "/texts/a.txt", dir.path() + "/work/b.txt", &reason),
            TakenAs::failed);
  EXPECT_EQ(reason, "File exists");
  EXPECT_EQ(dir.read("texts/a.txt"), "alpha");
}

TEST(HostFolders, PublicationSwapsOrTakesOnlyAFreeName) {
  TempDir dir(false);
  dir.write("new/index.htm", "new");
  dir.write("old/index.htm", "old");
  std::string reason;
  EXPECT_FALSE(host_rename_new(dir.path() + "/new", dir.path() + "/old", &reason));
  EXPECT_EQ(dir.read("old/index.htm"), "old");
  // After the swap both trees still exist, each under the other's name. The final list of names
  // shows that nothing is left at the aside path.
  ASSERT_TRUE(host_exchange(dir.path() + "/new", dir.path() + "/old", dir.path() + "/aside", &reason))
      << reason;
  EXPECT_EQ(dir.read("old/index.htm"), "new");
  EXPECT_EQ(dir.read("new/index.htm"), "old");
  ASSERT_TRUE(host_rename_new(dir.path() + "/new", dir.path() + "/site", &reason)) << reason;
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"old", "site"}));
}

TEST(HostFolders, KindsAndRealPaths) {
  TempDir dir(false);
  dir.write("file", "x");
  dir.make_dir("folder");
  fs::create_symlink(dir.path() + "/folder", dir.path() + "/link");
  EXPECT_EQ(host_kind(dir.path() + "/file"), HostKind::file);
  EXPECT_EQ(host_kind(dir.path() + "/folder"), HostKind::folder);
  EXPECT_EQ(host_kind(dir.path() + "/link"), HostKind::link);
  EXPECT_EQ(host_kind(dir.path() + "/link", true), HostKind::folder);
  EXPECT_EQ(host_kind(dir.path() + "/missing"), HostKind::missing);
  // The system reports a path below a regular file as ENOTDIR, not ENOENT, yet it counts as
  // missing too.
  EXPECT_EQ(host_kind(dir.path() + "/file/below"), HostKind::missing);
  // The expected path is made canonical because the temporary directory may itself be reached
  // through links.
  EXPECT_EQ(host_real_path(dir.path() + "/link/../folder"),
            fs::canonical(dir.path() + "/folder").string());
  EXPECT_EQ(host_real_path(dir.path() + "/missing"), std::nullopt);
}

}  // namespace
}  // namespace docbase
