#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/posix_env.h"
#include "run/text_files.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TempDir;

std::string read_all(FileSystem& fs, std::string_view path) {
  auto in = fs.open_read(path);
  if (!in) return "<missing>";
  std::string out;
  char buf[4096];
  while (std::size_t got = in->read(buf, sizeof buf)) out.append(buf, got);
  return out;
}

void write_all(FileSystem& fs, std::string_view path, std::string_view text) {
  auto out = fs.open_write(path, false);
  out->write(text);
  out->close();
}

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
  // A link that points out is neither followed for reading nor writing;
  // deleting it removes the link only.
  ASSERT_EQ(::symlink((outside.path() + "/secret.txt").c_str(), (dir.path() + "/link.txt").c_str()), 0);
  ASSERT_EQ(::symlink(outside.path().c_str(), (dir.path() + "/out").c_str()), 0);
  EXPECT_EQ(read_all(*fs, "link.txt"), "<missing>");
  EXPECT_THROW(fs->open_write("link.txt", false), WriteFailure);
  EXPECT_EQ(read_all(*fs, "out\\secret.txt"), "<missing>");
  EXPECT_NE(fs->remove_file("out\\secret.txt"), FsStatus::ok);
  EXPECT_NE(fs->copy_file("link.txt", "copy.txt"), FsStatus::ok);
  EXPECT_EQ(fs->remove_file("link.txt"), FsStatus::ok);
  EXPECT_EQ(outside.read("secret.txt"), "s");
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

// Each left-out entry as "name: reason [twin]".
std::vector<std::string> left_out_names(FileSystem& fs, std::string_view folder) {
  std::vector<LeftOutEntry> entries;
  EXPECT_EQ(fs.list_left_out(folder, &entries), FsStatus::ok) << folder;
  std::vector<std::string> out;
  for (const auto& e : entries) {
    const char* reason = e.reason == LeftOutReason::windows_name ? "windows"
                         : e.reason == LeftOutReason::too_long   ? "long"
                                                                 : "twin of ";
    out.push_back(e.name + ": " + reason + e.twin + (e.is_dir ? " (folder)" : ""));
  }
  return out;
}

TEST(PosixFileSystem, InputFolderLeavesOutLongNamesAndCaseTwins) {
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
  }
  auto fs = make_posix_file_system(dir.path());

  // In listing order CASENAME.TXT comes first, so it is the one listed;
  // the file Ok.txt comes before the folder ok.txt.
  EXPECT_EQ(listed_names(*fs, "txt_in"),
            (std::vector<std::string>{"CASENAME.TXT", "Ok.txt", longest + ".txt"}));
  EXPECT_EQ(left_out_names(*fs, "TXT_IN"),
            (std::vector<std::string>{"a?b.txt: windows", "CaseName.txt: twin of CASENAME.TXT",
                                      "casename.txt: twin of CASENAME.TXT",
                                      too_long + ".txt: long", "ok.txt: twin of Ok.txt (folder)"}));
  EXPECT_EQ(listed_names(*fs, dir.path() + "/TXT_IN"), listed_names(*fs, "txt_in"));

  // Elsewhere only the names Windows cannot hold are left out.
  EXPECT_EQ(listed_names(*fs, "txt_wrk"),
            (std::vector<std::string>{"CASENAME.TXT", "CaseName.txt", "Ok.txt", "casename.txt",
                                      longest + ".txt", too_long + ".txt", "ok.txt"}));
  EXPECT_EQ(left_out_names(*fs, "txt_wrk"), std::vector<std::string>{"a?b.txt: windows"});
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

  const std::pair<const char*, FolderState> cases[] = {
      {"real", FolderState::usable},
      {"REAL", FolderState::usable},
      {"inner_link", FolderState::usable},
      {"absolute_inner_link", FolderState::usable},
      {"missing", FolderState::missing},
      {"real\\missing", FolderState::missing},
      {"plain_file", FolderState::not_a_folder},
      {"file_link", FolderState::not_a_folder},
      {"dangling_in", FolderState::not_a_folder},
      {"htm_out", FolderState::points_out},
      {"relative_out", FolderState::points_out},
      {"file_out", FolderState::points_out},
      {"dangling_out", FolderState::points_out},
      {"htm_out\\sub", FolderState::points_out},
      {"..", FolderState::points_out},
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
  ASSERT_EQ(::symlink((outside.path() + "/x.txt").c_str(), (dir.path() + "/out.txt").c_str()), 0);
  dir.write("a.txt", "a");
  auto fs = make_posix_file_system(dir.path());
  FsStatus status = FsStatus::ok;
  EXPECT_EQ(fs->try_open_write("nofolder\\x.txt", false, &status), nullptr);
  EXPECT_EQ(status, FsStatus::path_not_found);
  EXPECT_EQ(fs->copy_file("a.txt", "nofolder\\a.txt"), FsStatus::path_not_found);
  // A link that points out, or a folder, where the file should be: it
  // cannot be created.
  EXPECT_THROW(fs->try_open_write("out.txt", false, &status), WriteFailure);
  EXPECT_THROW(fs->copy_file("a.txt", "OUT.TXT"), WriteFailure);
  EXPECT_THROW(fs->try_open_write("dir_01.txt", false, &status), WriteFailure);
  EXPECT_THROW(fs->copy_file("a.txt", "dir_01.txt"), WriteFailure);
  EXPECT_THROW(fs->try_open_write("..\\x.txt", false, &status), WriteFailure);
  EXPECT_FALSE(outside.exists("x.txt"));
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

}  // namespace
}  // namespace docbase
