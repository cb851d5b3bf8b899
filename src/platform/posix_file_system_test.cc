// What only the real file system on disk shows: permissions, its folder-name
// cache, sockets and paths longer than the system takes. The promises every
// file system keeps are tried in file_system_contract_test.cc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/posix_env.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::read_all;
using testing::TempDir;
using testing::write_all;

std::vector<std::string> listed_names(FileSystem& fs, std::string_view folder) {
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs.list(folder, &entries), FsStatus::ok) << folder;
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PosixFileSystem, FoldersWithoutPermissionAreDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempDir dir;
  dir.make_dir("read_only");
  dir.make_dir("closed");
  ASSERT_EQ(::chmod((dir.path() + "/read_only").c_str(), 0555), 0);
  ASSERT_EQ(::chmod((dir.path() + "/closed").c_str(), 0), 0);
  auto fs = make_posix_file_system(dir.path());
  EXPECT_EQ(fs->folder_state("read_only", false), FolderState::usable);
  EXPECT_EQ(fs->folder_state("read_only", true), FolderState::denied);
  EXPECT_EQ(fs->folder_state("closed", false), FolderState::denied);
  // A file that cannot be created for want of permission stops the run.
  FsStatus status = FsStatus::ok;
  EXPECT_THROW(fs->try_open_write("read_only\\a.txt", false, &status), WriteFailure);
  ::chmod((dir.path() + "/closed").c_str(), 0755);
}

TEST(PosixFileSystem, ManyNewFilesAreFoundAgainUnderAnyCase) {
  TempDir dir;
  auto fs = make_posix_file_system(dir.path());
  for (int i = 0; i < 2000; ++i) write_all(*fs, "id" + std::to_string(i) + ".txt", std::to_string(i));
  dir.write("External.txt", "e");  // written behind the cache's back
  EXPECT_EQ(read_all(*fs, "ID1999.TXT"), "1999");
  EXPECT_EQ(read_all(*fs, "external.TXT"), "e");
}

// A file that cannot be read for want of permission says so.
TEST(PosixFileSystem, ACopyThatIsRefusedSaysSo) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempDir dir;
  dir.write("closed.txt", "c");
  ASSERT_EQ(::chmod((dir.path() + "/closed.txt").c_str(), 0), 0);
  auto fs = make_posix_file_system(dir.path());
  EXPECT_EQ(fs->copy_file("closed.txt", "copy.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs->copy_file("missing.txt", "copy.txt"), FsStatus::file_not_found);
}

// A socket named *.txt in txt_in is no regular file either: marked so in
// the listing, never opened.
TEST(PosixFileSystem, ASocketIsNoText) {
  TempDir dir;
  dir.write("txt_in/a.txt", "text");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir.path() + "/txt_in/socket.txt";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  auto fs = make_posix_file_system(dir.path());

  EXPECT_EQ(listed_names(*fs, "txt_in"), (std::vector<std::string>{"a.txt", "socket.txt"}));
  std::vector<DirEntry> listed;
  ASSERT_EQ(fs->list("txt_in", &listed), FsStatus::ok);
  for (const DirEntry& entry : listed) EXPECT_EQ(entry.regular, entry.name == "a.txt") << entry.name;
  EXPECT_EQ(read_all(*fs, "txt_in\\socket.txt"), "<missing>");
  EXPECT_EQ(fs->copy_file("txt_in\\socket.txt", "copy.txt"), FsStatus::not_allowed);
}

// Every operation goes relative to a descriptor of its folder, so a working
// directory whose path is longer than the system takes in one call serves
// like any other.
TEST(PosixFileSystem, AWorkingDirectoryWithAPathLongerThanTheSystemTakesServes) {
  TempDir top;
  std::string path = top.path();
  int folder = ::open(path.c_str(), O_PATH | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  const std::string step(200, 'd');
  while (path.size() <= 4200) {
    ASSERT_EQ(::mkdirat(folder, step.c_str(), 0755), 0);
    const int next = ::openat(folder, step.c_str(), O_PATH | O_DIRECTORY);
    ::close(folder);
    ASSERT_GE(next, 0);
    folder = next;
    path += "/" + step;
  }
  ::close(folder);
  auto fs = make_posix_file_system(path);
  EXPECT_EQ(fs->make_dir("Txt_Wrk"), FsStatus::ok);
  write_all(*fs, "txt_wrk\\a.txt", "a");
  EXPECT_EQ(read_all(*fs, "TXT_WRK\\A.TXT"), "a");
  EXPECT_EQ(read_all(*fs, path + "/txt_wrk/a.txt"), "a");
  EXPECT_EQ(fs->copy_file("txt_wrk\\a.txt", "b.txt"), FsStatus::ok);
  EXPECT_EQ(fs->rename("b.txt", "c.txt"), FsStatus::ok);
  EXPECT_EQ(listed_names(*fs, ""), (std::vector<std::string>{"Txt_Wrk", "c.txt"}));
  EXPECT_EQ(fs->folder_state("txt_wrk", true), FolderState::usable);
  EXPECT_EQ(fs->host_path("c.txt"), path + "/c.txt");
  EXPECT_EQ(fs->remove_file("c.txt"), FsStatus::ok);
  EXPECT_EQ(fs->remove_file("txt_wrk\\a.txt"), FsStatus::ok);
  EXPECT_EQ(fs->remove_dir("txt_wrk"), FsStatus::ok);
  EXPECT_EQ(listed_names(*fs, ""), std::vector<std::string>{});
  // Let the temporary directory go with paths it can handle.
  std::filesystem::rename(top.path() + "/" + step, top.path() + "/x");
  std::string cut = top.path() + "/x";
  while (std::filesystem::exists(cut + "/" + step)) {
    std::filesystem::rename(cut + "/" + step, top.path() + "/y");
    std::filesystem::remove(cut);
    std::filesystem::rename(top.path() + "/y", top.path() + "/x");
  }
}

}  // namespace
}  // namespace docbase
