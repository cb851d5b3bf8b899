#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/posix_env.h"
#include "run/text_files.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::read_all;
using testing::TempDir;
using testing::write_all;

TEST(PosixFileSystem, NamesMatchIgnoringAsciiCaseInEveryComponent) {
  TempDir dir;
  dir.write("Txt_Wrk/Report.TXT", "r");
  auto fs = make_posix_file_system(dir.path());
  EXPECT_EQ(read_all(*fs, "txt_wrk\\report.txt"), "r");
  EXPECT_EQ(read_all(*fs, "TXT_WRK/REPORT.txt"), "r");
  // Overwriting keeps the existing name.
  write_all(*fs, "txt_wrk\\REPORT.txt", "new");
  EXPECT_EQ(dir.names("Txt_Wrk"), (std::vector<std::string>{"Report.TXT"}));
  EXPECT_EQ(dir.read("Txt_Wrk/Report.TXT"), "new");
  // A new file takes the name as given.
  write_all(*fs, "txt_wrk\\New.txt", "n");
  EXPECT_TRUE(dir.exists("Txt_Wrk/New.txt"));
  // Non-ASCII letters are not folded.
  dir.write("\xC3\x84.txt", "a");
  EXPECT_EQ(read_all(*fs, "\xC3\xA4.txt"), "<missing>");
}

TEST(PosixFileSystem, ExactNameWinsOverOtherCase) {
  TempDir dir;
  dir.write("a.txt", "lower");
  dir.write("A.txt", "upper");
  auto fs = make_posix_file_system(dir.path());
  EXPECT_EQ(read_all(*fs, "A.txt"), "upper");
  EXPECT_EQ(read_all(*fs, "a.txt"), "lower");
  EXPECT_EQ(read_all(*fs, "a.TXT"), "upper");  // the first in listing order
}

TEST(PosixFileSystem, AbsolutePathsInsideTheWorkingDirectoryIgnoreCase) {
  TempDir dir;
  dir.write("htm_in/page.htm", "p");
  auto fs = make_posix_file_system(dir.path());
  EXPECT_EQ(read_all(*fs, dir.path() + "/htm_in/page.htm"), "p");
  std::string lowered = dir.path() + "/HTM_IN/PAGE.HTM";
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  EXPECT_EQ(fs->remove_file(lowered), FsStatus::ok);
  EXPECT_FALSE(dir.exists("htm_in/page.htm"));
}

TEST(PosixFileSystem, NothingOutsideTheWorkingDirectoryIsReachable) {
  TempDir outside(false);
  outside.write("secret.txt", "s");
  TempDir dir;
  auto fs = make_posix_file_system(dir.path());
  EXPECT_EQ(read_all(*fs, outside.path() + "/secret.txt"), "<missing>");
  EXPECT_EQ(fs->remove_file("..\\secret.txt"), FsStatus::not_allowed);
  EXPECT_THROW(fs->open_write("..\\x.txt", false), WriteFailure);
  // A link that points out is not followed for reading, and a folder that
  // is a link is never passed through; deleting a link removes the link.
  ASSERT_EQ(::symlink((outside.path() + "/secret.txt").c_str(), (dir.path() + "/link.txt").c_str()), 0);
  ASSERT_EQ(::symlink(outside.path().c_str(), (dir.path() + "/out").c_str()), 0);
  EXPECT_EQ(read_all(*fs, "link.txt"), "<missing>");
  EXPECT_EQ(read_all(*fs, "out\\secret.txt"), "<missing>");
  EXPECT_NE(fs->remove_file("out\\secret.txt"), FsStatus::ok);
  EXPECT_THROW(fs->open_write("out\\new.txt", false), WriteFailure);
  EXPECT_EQ(fs->copy_file("link.txt", "copy.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs->remove_file("link.txt"), FsStatus::ok);
  EXPECT_EQ(outside.read("secret.txt"), "s");
  EXPECT_EQ(outside.names(), std::vector<std::string>{"secret.txt"});
}

TEST(PosixFileSystem, ListingHidesNamesWindowsCannotHold) {
  TempDir dir;
  dir.write("ok.txt", "");
  dir.write("a:b.txt", "");
  dir.write("q\"uote.txt", "");
  dir.write("back\\slash.txt", "");
  dir.write("tab\t.txt", "");
  dir.make_dir("folder");
  auto fs = make_posix_file_system(dir.path());
  std::vector<DirEntry> entries;
  ASSERT_EQ(fs->list("", &entries), FsStatus::ok);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name + (e.is_dir ? "/" : ""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder/", "ok.txt"}));
  EXPECT_EQ(fs->list("missing", &entries), FsStatus::path_not_found);
}

std::vector<std::string> listed_names(FileSystem& fs, std::string_view folder) {
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs.list(folder, &entries), FsStatus::ok) << folder;
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

// The listed entries that are no regular file.
std::vector<std::string> irregular_names(FileSystem& fs, std::string_view folder) {
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs.list(folder, &entries), FsStatus::ok) << folder;
  std::vector<std::string> names;
  for (const auto& e : entries) {
    if (!e.regular) names.push_back(e.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each left-out entry as "name", with " (not regular)" and " (folder)".
std::vector<std::string> left_out_names(FileSystem& fs, std::string_view folder) {
  std::vector<LeftOutEntry> entries;
  EXPECT_EQ(fs.list_left_out(folder, &entries), FsStatus::ok) << folder;
  std::vector<std::string> out;
  for (const auto& e : entries) {
    out.push_back(e.name + (e.regular ? "" : " (not regular)") + (e.is_dir ? " (folder)" : ""));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every folder, txt_in among them, lists every name but those Windows
// cannot hold; which of them are texts is the workspace's business.
TEST(PosixFileSystem, EveryFolderListsLongNamesAndCaseTwins) {
  TempDir dir;
  const std::string longest(236, 'n'), too_long(237, 'n');
  for (const std::string folder : {"Txt_In", "txt_wrk"}) {
    for (const std::string name : {"casename.txt", "CaseName.txt", "CASENAME.TXT", "Ok.txt",
                                   "a?b.txt"}) {
      dir.write(folder + "/" + name, name);
    }
    dir.write(folder + "/" + longest + ".txt", "240 bytes");
    dir.write(folder + "/" + too_long + ".txt", "241 bytes");
    dir.make_dir(folder + "/ok.txt");
    dir.make_dir(folder + "/b?c.txt");
  }
  auto fs = make_posix_file_system(dir.path());

  for (const std::string folder : {"txt_in", "txt_wrk"}) {
    EXPECT_EQ(listed_names(*fs, folder),
              (std::vector<std::string>{"CASENAME.TXT", "CaseName.txt", "Ok.txt", "casename.txt",
                                        longest + ".txt", too_long + ".txt", "ok.txt"}))
        << folder;
    EXPECT_EQ(irregular_names(*fs, folder), std::vector<std::string>{"ok.txt"}) << folder;
    EXPECT_EQ(left_out_names(*fs, folder),
              (std::vector<std::string>{"a?b.txt", "b?c.txt (not regular) (folder)"}))
        << folder;
  }
  EXPECT_EQ(listed_names(*fs, dir.path() + "/TXT_IN"), listed_names(*fs, "txt_in"));
}

TEST(PosixFileSystem, FolderStateTellsWhyAFolderCannotServe) {
  TempDir outside(false);
  outside.make_dir("elsewhere");
  outside.write("file", "f");
  TempDir dir;
  dir.make_dir("real");
  dir.write("plain_file", "f");
  auto link = [&](const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), (dir.path() + "/" + name).c_str()), 0) << name;
  };
  link("real", "inner_link");
  link(dir.path() + "/real", "absolute_inner_link");
  link(outside.path() + "/elsewhere", "HTM_OUT");
  link("../" + std::filesystem::path(outside.path()).filename().string() + "/elsewhere",
       "relative_out");
  link(outside.path() + "/file", "file_out");
  link(outside.path() + "/gone", "dangling_out");
  link("gone", "dangling_in");
  link("plain_file", "file_link");
  auto fs = make_posix_file_system(dir.path());

  // A link is a link wherever it points.
  const std::pair<const char*, FolderState> cases[] = {
      {"real", FolderState::usable},
      {"REAL", FolderState::usable},
      {"missing", FolderState::missing},
      {"real\\missing", FolderState::missing},
      {"plain_file", FolderState::not_a_folder},
      {"inner_link", FolderState::link},
      {"absolute_inner_link", FolderState::link},
      {"file_link", FolderState::link},
      {"dangling_in", FolderState::link},
      {"htm_out", FolderState::link},
      {"relative_out", FolderState::link},
      {"file_out", FolderState::link},
      {"dangling_out", FolderState::link},
      {"htm_out\\sub", FolderState::link},
      {"inner_link\\sub", FolderState::link},
      {"..", FolderState::denied},
  };
  for (const auto& [path, state] : cases) {
    EXPECT_EQ(fs->folder_state(path, true), state) << path;
    EXPECT_EQ(fs->folder_state(path, false), state) << path;
  }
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

TEST(PosixFileSystem, OnlyAMissingFolderMakesAWriteFailQuietly) {
  TempDir outside(false);
  TempDir dir;
  dir.make_dir("dir_01.txt");
  dir.make_dir("folder");
  ASSERT_EQ(::symlink("folder", (dir.path() + "/linked").c_str()), 0);
  dir.write("a.txt", "a");
  auto fs = make_posix_file_system(dir.path());
  FsStatus status = FsStatus::ok;
  EXPECT_EQ(fs->try_open_write("nofolder\\x.txt", false, &status), nullptr);
  EXPECT_EQ(status, FsStatus::path_not_found);
  EXPECT_EQ(fs->copy_file("a.txt", "nofolder\\a.txt"), FsStatus::path_not_found);
  // A folder where the file should be, a path through a link or out of the
  // working directory: the file cannot be written, and the reason says so.
  auto reason = [](auto write) -> std::string {
    try {
      write();
    } catch (const WriteFailure& failure) {
      return failure.path() + ": " + failure.what();
    }
    return "written";
  };
  EXPECT_EQ(reason([&] { fs->try_open_write("dir_01.txt", false, &status); }),
            "dir_01.txt: Is a directory");
  EXPECT_EQ(reason([&] { fs->try_open_write("DIR_01.TXT", true, &status); }),
            "DIR_01.TXT: Is a directory");
  EXPECT_EQ(reason([&] { fs->copy_file("a.txt", "dir_01.txt"); }), "dir_01.txt: Is a directory");
  EXPECT_EQ(reason([&] { fs->try_open_write("linked\\x.txt", false, &status); }),
            "linked\\x.txt: Access is denied.");
  EXPECT_EQ(reason([&] { fs->copy_file("a.txt", "linked\\a.txt"); }),
            "linked\\a.txt: Access is denied.");
  EXPECT_EQ(reason([&] { fs->try_open_write("..\\x.txt", false, &status); }),
            "..\\x.txt: Access is denied.");
  EXPECT_EQ(dir.names("folder"), std::vector<std::string>{});
  EXPECT_EQ(outside.names(), std::vector<std::string>{});
}

TEST(PosixFileSystem, FolderAndFileOperationsReportTheirFailures) {
  TempDir dir;
  auto fs = make_posix_file_system(dir.path());
  EXPECT_EQ(fs->make_dir("htm_in"), FsStatus::ok);
  EXPECT_EQ(fs->make_dir("HTM_IN"), FsStatus::already_exists);
  write_all(*fs, "htm_in\\a.htm", "a");
  EXPECT_EQ(fs->remove_dir("htm_in"), FsStatus::not_empty);
  EXPECT_EQ(fs->remove_file("htm_in"), FsStatus::not_allowed);
  EXPECT_EQ(fs->copy_file("htm_in\\a.htm", "b.htm"), FsStatus::ok);
  EXPECT_EQ(fs->copy_file("missing.htm", "c.htm"), FsStatus::file_not_found);
  EXPECT_EQ(fs->copy_file("b.htm", "nofolder\\c.htm"), FsStatus::path_not_found);
  write_all(*fs, "B2.htm", "b2");
  EXPECT_EQ(fs->rename("b.htm", "b2.HTM"), FsStatus::already_exists);
  EXPECT_EQ(fs->rename("b.htm", "c.htm"), FsStatus::ok);
  EXPECT_EQ(read_all(*fs, "C.HTM"), "a");
  EXPECT_EQ(fs->remove_file("htm_in\\a.htm"), FsStatus::ok);
  EXPECT_EQ(fs->remove_file("htm_in\\a.htm"), FsStatus::file_not_found);
  EXPECT_EQ(fs->remove_dir("htm_in"), FsStatus::ok);
  EXPECT_FALSE(dir.exists("htm_in"));
}

TEST(PosixFileSystem, ManyNewFilesAreFoundAgainUnderAnyCase) {
  TempDir dir;
  auto fs = make_posix_file_system(dir.path());
  for (int i = 0; i < 2000; ++i) write_all(*fs, "id" + std::to_string(i) + ".txt", std::to_string(i));
  dir.write("External.txt", "e");  // written behind the cache's back
  EXPECT_EQ(read_all(*fs, "ID1999.TXT"), "1999");
  EXPECT_EQ(read_all(*fs, "external.TXT"), "e");
}

TEST(PosixFileSystem, ReadingStopsAtTheSizeTheFileHadWhenOpened) {
  TempDir dir;
  dir.write("grow.txt", "abc");
  auto fs = make_posix_file_system(dir.path());
  auto in = fs->open_read("grow.txt");
  auto out = fs->open_write("grow.txt", true);
  out->write("def");
  out->close();
  std::string got;
  char buf[16];
  while (std::size_t n = in->read(buf, sizeof buf)) got.append(buf, n);
  EXPECT_EQ(got, "abc");
}

// Whatever entry bears a name the program writes (a link to a file
// outside or inside, a file that shares its data with a file outside or in
// txt_in), writing makes a new file there: the other file keeps its bytes.
// Appending continues the bytes that are the entry's own: a shared file's,
// none of a link's.
TEST(PosixFileSystem, WritingReplacesLinksAndSharedFilesAndNeverWritesIntoThem) {
  struct Entry {
    const char* kind;
    std::string target;  // the file the entry leads to or shares, relative to its folder
    bool hard;
    const char* appended_to;  // what an append continues
  };
  const Entry entries[] = {
      {"link out", "outside", false, ""},
      {"link in", "txt_in/a.txt", false, ""},
      {"hard link out", "outside", true, "kept"},
      {"hard link in", "txt_in/a.txt", true, "kept"},
  };
  enum Write { create, append, copy };
  for (const auto& entry : entries) {
    for (const Write write : {create, append, copy}) {
      SCOPED_TRACE(std::string(entry.kind) + " written by " +
                   (write == create ? "create" : write == append ? "append" : "copy"));
      TempDir outside(false);
      outside.write("precious.txt", "kept");
      TempDir dir;
      dir.write("txt_in/a.txt", "kept");
      dir.write("source.txt", "copied");
      const std::string target = std::string(entry.target) == "outside"
                                     ? outside.path() + "/precious.txt"
                                     : dir.path() + "/" + entry.target;
      const std::string name = dir.path() + "/dir_01.txt";
      ASSERT_EQ(entry.hard ? ::link(target.c_str(), name.c_str())
                           : ::symlink(target.c_str(), name.c_str()),
                0);
      auto fs = make_posix_file_system(dir.path());
      std::string expected = "new";
      if (write == copy) {
        ASSERT_EQ(fs->copy_file("source.txt", "DIR_01.TXT"), FsStatus::ok);
        expected = "copied";
      } else {
        auto out = fs->open_write("dir_01.txt", write == append);
        out->write("new");
        out->close();
        if (write == append) expected = entry.appended_to + expected;
      }
      EXPECT_EQ(outside.read("precious.txt"), "kept");
      EXPECT_EQ(dir.read("txt_in/a.txt"), "kept");
      struct stat st {};
      ASSERT_EQ(::lstat(name.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_nlink, 1u);
      EXPECT_EQ(dir.read("dir_01.txt"), expected);
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"dir_01.txt", "source.txt", "txt_in"}));
    }
  }
}

// A folder that is a link is never passed through, wherever it points:
// nothing in the folder it leads to is read, written, listed or deleted.
TEST(PosixFileSystem, FoldersThatAreLinksAreNeverPassedThrough) {
  TempDir dir;
  dir.write("txt_in/a.txt", "text");
  ASSERT_EQ(::symlink("txt_in", (dir.path() + "/htm_wrk").c_str()), 0);
  auto fs = make_posix_file_system(dir.path());
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs->list("htm_wrk", &entries), FsStatus::not_allowed);
  EXPECT_EQ(fs->list(dir.path() + "/htm_wrk", &entries), FsStatus::not_allowed);
  EXPECT_EQ(read_all(*fs, "htm_wrk\\a.txt"), "<missing>");
  EXPECT_EQ(fs->remove_file("htm_wrk\\a.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs->remove_file(dir.path() + "/htm_wrk/a.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs->rename("htm_wrk\\a.txt", "b.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs->copy_file("htm_wrk\\a.txt", "b.txt"), FsStatus::not_allowed);
  EXPECT_THROW(fs->open_write("htm_wrk\\a.txt", false), WriteFailure);
  EXPECT_THROW(fs->copy_file("txt_in\\a.txt", "htm_wrk\\c.txt"), WriteFailure);
  EXPECT_EQ(fs->link_file("txt_in\\a.txt", "htm_wrk\\d.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs->make_dir("htm_wrk\\sub"), FsStatus::not_allowed);
  EXPECT_EQ(dir.names("txt_in"), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(dir.read("txt_in/a.txt"), "text");
  // The link itself goes like a file.
  EXPECT_EQ(fs->remove_file("htm_wrk"), FsStatus::ok);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"txt_in"});
}

// A listing tells the regular files from a folder, a FIFO or a socket
// (which are no texts), and opening one of those never waits.
TEST(PosixFileSystem, ListingsMarkWhatIsNoRegularFileAndOpeningNeverWaits) {
  TempDir dir;
  dir.write("txt_in/a.txt", "text");
  dir.make_dir("txt_in/folder.txt");
  ASSERT_EQ(::mkfifo((dir.path() + "/txt_in/fifo.txt").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("fifo.txt", (dir.path() + "/txt_in/to_fifo.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir.path() + "/out_null.txt").c_str(), 0644), 0);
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

  EXPECT_EQ(listed_names(*fs, "txt_in"),
            (std::vector<std::string>{"a.txt", "fifo.txt", "folder.txt", "socket.txt",
                                      "to_fifo.txt"}));
  EXPECT_EQ(irregular_names(*fs, "txt_in"),
            (std::vector<std::string>{"fifo.txt", "folder.txt", "socket.txt", "to_fifo.txt"}));
  EXPECT_EQ(listed_names(*fs, ""), (std::vector<std::string>{"out_null.txt", "txt_in"}));
  for (const char* path : {"txt_in\\fifo.txt", "txt_in\\to_fifo.txt", "txt_in\\socket.txt",
                           "txt_in\\folder.txt"}) {
    EXPECT_EQ(read_all(*fs, path), "<missing>") << path;
    EXPECT_EQ(fs->copy_file(path, "copy.txt"), FsStatus::not_allowed) << path;
  }
  // Written, the FIFO gives way to a new file without waiting for a reader.
  auto out = fs->open_write("out_null.txt", true);
  out->write("listing");
  out->close();
  EXPECT_EQ(dir.read("out_null.txt"), "listing");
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
