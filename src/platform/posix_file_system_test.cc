#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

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
