// The promises of FileSystem (env.h), kept by the real file system on disk,
// by the same seen through a FileSystemWrapper that changes nothing, and by
// the in-memory one that the unit tests and the fuzz targets use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/env.h"
#include "platform/posix_env.h"
#include "support/memory_file_system.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::MemoryFileSystem;
using testing::read_all;
using testing::TempDir;
using testing::write_all;

// Each place offers the same set-up and checks behind the file system's
// back: '/'-separated paths below the working directory, names exactly as
// given. Outside the working directory lies one folder of its own.

// The real file system in a fresh temporary directory.
class OnDisk {
 public:
  static constexpr bool kHoldsOutside = true;

  OnDisk() : fs_(make_posix_file_system(dir_.path())) {}
  virtual ~OnDisk() = default;
  virtual FileSystem& fs() { return *fs_; }

  void put(const std::string& relative, const std::string& bytes) { dir_.write(relative, bytes); }
  void folder(const std::string& relative) { dir_.make_dir(relative); }
  void link(const std::string& relative, const std::string& target) {
    if (::symlink(target.c_str(), host(relative).c_str()) != 0) fail("symlink " + relative);
  }
  // A FIFO: an entry that is no regular file.
  void special(const std::string& relative) {
    if (::mkfifo(host(relative).c_str(), 0644) != 0) fail("mkfifo " + relative);
  }
  // A second name for a file, made behind the file system's back; the file
  // may lie outside.
  void hard_link(const std::string& existing, const std::string& relative) {
    if (::link(existing.c_str(), host(relative).c_str()) != 0) fail("link " + relative);
  }
  std::string read(const std::string& relative) const { return dir_.read(relative); }
  bool exists(const std::string& relative) const {
    struct stat st {};
    return ::lstat(host(relative).c_str(), &st) == 0;
  }
  std::vector<std::string> names(const std::string& relative = "") const {
    return dir_.names(relative);
  }
  bool shares_data(const std::string& a, const std::string& b) const {
    struct stat x {}, y {};
    return ::lstat(host(a).c_str(), &x) == 0 && ::lstat(host(b).c_str(), &y) == 0 &&
           S_ISREG(x.st_mode) && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
  }
  int name_count(const std::string& relative) const {
    struct stat st {};
    if (::lstat(host(relative).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int>(st.st_nlink);
  }
  std::string root() const { return dir_.path(); }

  // The absolute path of a name in the folder outside, and the path that
  // leads there from the working directory.
  std::string outside(const std::string& name) const { return outside_.path() + "/" + name; }
  std::string outside_relative(const std::string& name) const {
    return "../" + std::filesystem::path(outside_.path()).filename().string() + "/" + name;
  }
  void put_outside(const std::string& name, const std::string& bytes) {
    outside_.write(name, bytes);
  }
  void folder_outside(const std::string& name) { outside_.make_dir(name); }
  std::string read_outside(const std::string& name) const { return outside_.read(name); }
  std::vector<std::string> names_outside() const { return outside_.names(); }

 private:
  std::string host(const std::string& relative) const { return dir_.path() + "/" + relative; }
  [[noreturn]] static void fail(const std::string& what) {
    throw std::runtime_error(what + " could not be set up");
  }

  TempDir outside_{false};
  TempDir dir_;
  std::unique_ptr<FileSystem> fs_;
};

// The real file system seen through a wrapper that changes no call.
class Wrapped : public OnDisk {
 public:
  FileSystem& fs() override { return wrapper_; }

 private:
  FileSystemWrapper wrapper_{OnDisk::fs()};
};

// The in-memory file system. Memory holds nothing outside the working
// directory: what a test puts there is only remembered, so that the same
// checks read it back unchanged, and a link that leads there leads
// nowhere.
class InMemory {
 public:
  static constexpr bool kHoldsOutside = false;

  FileSystem& fs() { return fs_; }

  void put(const std::string& relative, const std::string& bytes) { fs_.put_file(relative, bytes); }
  void folder(const std::string& relative) { fs_.put_folder(relative); }
  void link(const std::string& relative, const std::string& target) { fs_.put_link(relative, target); }
  void special(const std::string& relative) { fs_.put_special(relative); }
  std::string read(const std::string& relative) const {
    return fs_.bytes_of(relative).value_or("");
  }
  bool exists(const std::string& relative) const { return fs_.exists(relative); }
  std::vector<std::string> names(const std::string& relative = "") const {
    return fs_.names_in(relative);
  }
  bool shares_data(const std::string& a, const std::string& b) const {
    return fs_.shares_data(a, b);
  }
  int name_count(const std::string& relative) const { return fs_.name_count(relative); }
  std::string root() { return fs_.working_directory(); }

  std::string outside(const std::string& name) const { return "/Memory/Outside/" + name; }
  std::string outside_relative(const std::string& name) const { return "../Outside/" + name; }
  void put_outside(const std::string& name, const std::string& bytes) { outside_[name] = bytes; }
  void folder_outside(const std::string& name) { outside_[name]; }
  std::string read_outside(const std::string& name) const {
    const auto found = outside_.find(name);
    return found == outside_.end() ? "" : found->second;
  }
  std::vector<std::string> names_outside() const {
    std::vector<std::string> names;
    for (const auto& entry : outside_) names.push_back(entry.first);
    return names;
  }

 private:
  MemoryFileSystem fs_;
  std::map<std::string, std::string> outside_;
};

template <typename Place>
class FileSystemContract : public ::testing::Test {
 protected:
  Place place;
};

struct PlaceNames {
  template <typename Place>
  static std::string GetName(int) {
    if (std::is_same_v<Place, OnDisk>) return "OnDisk";
    if (std::is_same_v<Place, Wrapped>) return "Wrapped";
    return "InMemory";
  }
};

using Places = ::testing::Types<OnDisk, Wrapped, InMemory>;
TYPED_TEST_SUITE(FileSystemContract, Places, PlaceNames);

std::vector<std::string> listed_names(FileSystem& fs, std::string_view folder) {
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs.list(folder, &entries), FsStatus::ok) << folder;
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name + (e.is_dir ? "/" : ""));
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

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return text;
}

TYPED_TEST(FileSystemContract, NamesMatchIgnoringAsciiCaseInEveryComponent) {
  auto& p = this->place;
  FileSystem& fs = p.fs();
  p.put("Txt_Wrk/Report.TXT", "r");
  EXPECT_EQ(read_all(fs, "txt_wrk\\report.txt"), "r");
  EXPECT_EQ(read_all(fs, "TXT_WRK/REPORT.txt"), "r");
  // Overwriting keeps the existing name.
  write_all(fs, "txt_wrk\\REPORT.txt", "new");
  EXPECT_EQ(p.names("Txt_Wrk"), (std::vector<std::string>{"Report.TXT"}));
  EXPECT_EQ(p.read("Txt_Wrk/Report.TXT"), "new");
  // A new file takes the name as given.
  write_all(fs, "txt_wrk\\New.txt", "n");
  EXPECT_TRUE(p.exists("Txt_Wrk/New.txt"));
  // Non-ASCII letters are not folded.
  p.put("\xC3\x84.txt", "a");
  EXPECT_EQ(read_all(fs, "\xC3\xA4.txt"), "<missing>");
}

TYPED_TEST(FileSystemContract, ExactNameWinsOverOtherCase) {
  auto& p = this->place;
  p.put("a.txt", "lower");
  p.put("A.txt", "upper");
  FileSystem& fs = p.fs();
  EXPECT_EQ(read_all(fs, "A.txt"), "upper");
  EXPECT_EQ(read_all(fs, "a.txt"), "lower");
  EXPECT_EQ(read_all(fs, "a.TXT"), "upper");  // the first in listing order
}

TYPED_TEST(FileSystemContract, AbsolutePathsInsideTheWorkingDirectoryIgnoreCase) {
  auto& p = this->place;
  p.put("htm_in/page.htm", "p");
  FileSystem& fs = p.fs();
  EXPECT_EQ(fs.working_directory(), p.root());
  EXPECT_EQ(read_all(fs, p.root() + "/htm_in/page.htm"), "p");
  EXPECT_EQ(fs.remove_file(lower(p.root() + "/HTM_IN/PAGE.HTM")), FsStatus::ok);
  EXPECT_FALSE(p.exists("htm_in/page.htm"));
  EXPECT_EQ(fs.host_path("Htm_In\\x.htm"), p.root() + "/htm_in/x.htm");
}

TYPED_TEST(FileSystemContract, NothingOutsideTheWorkingDirectoryIsReachable) {
  auto& p = this->place;
  p.put_outside("secret.txt", "s");
  FileSystem& fs = p.fs();
  EXPECT_EQ(read_all(fs, p.outside("secret.txt")), "<missing>");
  EXPECT_EQ(fs.remove_file("..\\secret.txt"), FsStatus::not_allowed);
  EXPECT_THROW(fs.open_write("..\\x.txt", false), WriteFailure);
  // A link that points out is not followed for reading, and a folder that
  // is a link is never passed through; deleting a link removes the link.
  p.link("link.txt", p.outside("secret.txt"));
  p.link("out", p.outside(""));
  EXPECT_EQ(read_all(fs, "link.txt"), "<missing>");
  EXPECT_EQ(read_all(fs, "out\\secret.txt"), "<missing>");
  EXPECT_NE(fs.remove_file("out\\secret.txt"), FsStatus::ok);
  EXPECT_THROW(fs.open_write("out\\new.txt", false), WriteFailure);
  EXPECT_EQ(fs.copy_file("link.txt", "copy.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs.remove_file("link.txt"), FsStatus::ok);
  EXPECT_EQ(p.read_outside("secret.txt"), "s");
  EXPECT_EQ(p.names_outside(), std::vector<std::string>{"secret.txt"});
}

TYPED_TEST(FileSystemContract, ListingHidesNamesWindowsCannotHold) {
  auto& p = this->place;
  for (const char* name : {"ok.txt", "a:b.txt", "q\"uote.txt", "back\\slash.txt", "tab\t.txt"}) {
    p.put(name, "");
  }
  p.folder("folder");
  FileSystem& fs = p.fs();
  EXPECT_EQ(listed_names(fs, ""), (std::vector<std::string>{"folder/", "ok.txt"}));
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs.list("missing", &entries), FsStatus::path_not_found);
}

// Every folder, txt_in among them, lists every name but those Windows
// cannot hold; which of them are texts is the workspace's business.
TYPED_TEST(FileSystemContract, EveryFolderListsLongNamesAndCaseTwins) {
  auto& p = this->place;
  const std::string longest(236, 'n'), too_long(237, 'n');
  for (const std::string folder : {"Txt_In", "txt_wrk"}) {
    for (const std::string name : {"casename.txt", "CaseName.txt", "CASENAME.TXT", "Ok.txt",
                                   "a?b.txt"}) {
      p.put(folder + "/" + name, name);
    }
    p.put(folder + "/" + longest + ".txt", "240 bytes");
    p.put(folder + "/" + too_long + ".txt", "241 bytes");
    p.folder(folder + "/ok.txt");
    p.folder(folder + "/b?c.txt");
  }
  FileSystem& fs = p.fs();

  for (const std::string folder : {"txt_in", "txt_wrk"}) {
    EXPECT_EQ(listed_names(fs, folder),
              (std::vector<std::string>{"CASENAME.TXT", "CaseName.txt", "Ok.txt", "casename.txt",
                                        longest + ".txt", too_long + ".txt", "ok.txt/"}))
        << folder;
    EXPECT_EQ(irregular_names(fs, folder), std::vector<std::string>{"ok.txt"}) << folder;
    EXPECT_EQ(left_out_names(fs, folder),
              (std::vector<std::string>{"a?b.txt", "b?c.txt (not regular) (folder)"}))
        << folder;
  }
  EXPECT_EQ(listed_names(fs, p.root() + "/TXT_IN"), listed_names(fs, "txt_in"));
}

TYPED_TEST(FileSystemContract, FolderStateTellsWhyAFolderCannotServe) {
  auto& p = this->place;
  p.folder_outside("elsewhere");
  p.put_outside("file", "f");
  p.folder("real");
  p.put("plain_file", "f");
  p.link("inner_link", "real");
  p.link("absolute_inner_link", p.root() + "/real");
  p.link("HTM_OUT", p.outside("elsewhere"));
  p.link("relative_out", p.outside_relative("elsewhere"));
  p.link("file_out", p.outside("file"));
  p.link("dangling_out", p.outside("gone"));
  p.link("dangling_in", "gone");
  p.link("file_link", "plain_file");
  FileSystem& fs = p.fs();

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
    EXPECT_EQ(fs.folder_state(path, true), state) << path;
    EXPECT_EQ(fs.folder_state(path, false), state) << path;
  }
}

TYPED_TEST(FileSystemContract, OnlyAMissingFolderMakesAWriteFailQuietly) {
  auto& p = this->place;
  p.folder("dir_01.txt");
  p.folder("folder");
  p.link("linked", "folder");
  p.put("a.txt", "a");
  FileSystem& fs = p.fs();
  FsStatus status = FsStatus::ok;
  EXPECT_EQ(fs.try_open_write("nofolder\\x.txt", false, &status), nullptr);
  EXPECT_EQ(status, FsStatus::path_not_found);
  EXPECT_EQ(fs.copy_file("a.txt", "nofolder\\a.txt"), FsStatus::path_not_found);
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
  EXPECT_EQ(reason([&] { fs.try_open_write("dir_01.txt", false, &status); }),
            "dir_01.txt: Is a directory");
  EXPECT_EQ(reason([&] { fs.try_open_write("DIR_01.TXT", true, &status); }),
            "DIR_01.TXT: Is a directory");
  EXPECT_EQ(reason([&] { fs.copy_file("a.txt", "dir_01.txt"); }), "dir_01.txt: Is a directory");
  EXPECT_EQ(reason([&] { fs.try_open_write("linked\\x.txt", false, &status); }),
            "linked\\x.txt: Access is denied.");
  EXPECT_EQ(reason([&] { fs.copy_file("a.txt", "linked\\a.txt"); }),
            "linked\\a.txt: Access is denied.");
  EXPECT_EQ(reason([&] { fs.try_open_write("..\\x.txt", false, &status); }),
            "..\\x.txt: Access is denied.");
  EXPECT_EQ(reason([&] { fs.open_write("nofolder\\x.txt", false); }),
            "nofolder\\x.txt: The system cannot find the path specified.");
  EXPECT_EQ(p.names("folder"), std::vector<std::string>{});
  EXPECT_EQ(p.names_outside(), std::vector<std::string>{});
}

TYPED_TEST(FileSystemContract, FolderAndFileOperationsReportTheirFailures) {
  auto& p = this->place;
  FileSystem& fs = p.fs();
  EXPECT_EQ(fs.make_dir("htm_in"), FsStatus::ok);
  EXPECT_EQ(fs.make_dir("HTM_IN"), FsStatus::already_exists);
  write_all(fs, "htm_in\\a.htm", "a");
  EXPECT_EQ(fs.remove_dir("htm_in"), FsStatus::not_empty);
  EXPECT_EQ(fs.remove_file("htm_in"), FsStatus::not_allowed);
  EXPECT_EQ(fs.copy_file("htm_in\\a.htm", "b.htm"), FsStatus::ok);
  EXPECT_EQ(fs.copy_file("missing.htm", "c.htm"), FsStatus::file_not_found);
  EXPECT_EQ(fs.copy_file("b.htm", "nofolder\\c.htm"), FsStatus::path_not_found);
  write_all(fs, "B2.htm", "b2");
  EXPECT_EQ(fs.rename("b.htm", "b2.HTM"), FsStatus::already_exists);
  EXPECT_EQ(fs.rename("b.htm", "c.htm"), FsStatus::ok);
  EXPECT_EQ(read_all(fs, "C.HTM"), "a");
  EXPECT_EQ(fs.remove_file("htm_in\\a.htm"), FsStatus::ok);
  EXPECT_EQ(fs.remove_file("htm_in\\a.htm"), FsStatus::file_not_found);
  EXPECT_EQ(fs.remove_dir("htm_in"), FsStatus::ok);
  EXPECT_FALSE(p.exists("htm_in"));
  const auto entry = fs.stat("c.HTM");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "c.htm");
  EXPECT_EQ(entry->size, 1u);
  EXPECT_FALSE(entry->is_dir);
  EXPECT_FALSE(fs.stat("htm_in"));
}

TYPED_TEST(FileSystemContract, ReadingStopsAtTheSizeTheFileHadWhenOpened) {
  auto& p = this->place;
  p.put("grow.txt", "abc");
  FileSystem& fs = p.fs();
  auto in = fs.open_read("grow.txt");
  auto out = fs.open_write("grow.txt", true);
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
TYPED_TEST(FileSystemContract, WritingReplacesLinksAndSharedFilesAndNeverWritesIntoThem) {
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
    const bool outside = entry.target == "outside";
    // Memory can give a file no second name outside.
    if (entry.hard && outside && !TypeParam::kHoldsOutside) continue;
    for (const Write write : {create, append, copy}) {
      SCOPED_TRACE(std::string(entry.kind) + " written by " +
                   (write == create ? "create" : write == append ? "append" : "copy"));
      TypeParam p;
      p.put_outside("precious.txt", "kept");
      p.put("txt_in/a.txt", "kept");
      p.put("source.txt", "copied");
      if (!entry.hard) {
        p.link("dir_01.txt", outside ? p.outside("precious.txt") : p.root() + "/" + entry.target);
      } else if (outside) {
        if constexpr (TypeParam::kHoldsOutside) p.hard_link(p.outside("precious.txt"), "dir_01.txt");
      } else {
        ASSERT_EQ(p.fs().link_file("txt_in\\a.txt", "dir_01.txt"), FsStatus::ok);
        ASSERT_TRUE(p.shares_data("txt_in/a.txt", "dir_01.txt"));
      }
      FileSystem& fs = p.fs();
      std::string expected = "new";
      if (write == copy) {
        ASSERT_EQ(fs.copy_file("source.txt", "DIR_01.TXT"), FsStatus::ok);
        expected = "copied";
      } else {
        auto out = fs.open_write("dir_01.txt", write == append);
        out->write("new");
        out->close();
        if (write == append) expected = entry.appended_to + expected;
      }
      EXPECT_EQ(p.read_outside("precious.txt"), "kept");
      EXPECT_EQ(p.read("txt_in/a.txt"), "kept");
      EXPECT_EQ(p.name_count("dir_01.txt"), 1);
      EXPECT_EQ(p.read("dir_01.txt"), expected);
      EXPECT_EQ(p.names(), (std::vector<std::string>{"dir_01.txt", "source.txt", "txt_in"}));
    }
  }
}

// A folder that is a link is never passed through, wherever it points:
// nothing in the folder it leads to is read, written, listed or deleted.
TYPED_TEST(FileSystemContract, FoldersThatAreLinksAreNeverPassedThrough) {
  auto& p = this->place;
  p.put("txt_in/a.txt", "text");
  p.link("htm_wrk", "txt_in");
  FileSystem& fs = p.fs();
  std::vector<DirEntry> entries;
  EXPECT_EQ(fs.list("htm_wrk", &entries), FsStatus::not_allowed);
  EXPECT_EQ(fs.list(p.root() + "/htm_wrk", &entries), FsStatus::not_allowed);
  EXPECT_EQ(read_all(fs, "htm_wrk\\a.txt"), "<missing>");
  EXPECT_EQ(fs.remove_file("htm_wrk\\a.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs.remove_file(p.root() + "/htm_wrk/a.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs.rename("htm_wrk\\a.txt", "b.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs.copy_file("htm_wrk\\a.txt", "b.txt"), FsStatus::not_allowed);
  EXPECT_THROW(fs.open_write("htm_wrk\\a.txt", false), WriteFailure);
  EXPECT_THROW(fs.copy_file("txt_in\\a.txt", "htm_wrk\\c.txt"), WriteFailure);
  EXPECT_EQ(fs.link_file("txt_in\\a.txt", "htm_wrk\\d.txt"), FsStatus::not_allowed);
  EXPECT_EQ(fs.make_dir("htm_wrk\\sub"), FsStatus::not_allowed);
  EXPECT_EQ(p.names("txt_in"), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(p.read("txt_in/a.txt"), "text");
  // The link itself goes like a file.
  EXPECT_EQ(fs.remove_file("htm_wrk"), FsStatus::ok);
  EXPECT_EQ(p.names(), std::vector<std::string>{"txt_in"});
}

// A listing tells the regular files from a folder or a FIFO (which are no
// texts), or a link to one, and opening one of those never waits.
TYPED_TEST(FileSystemContract, ListingsMarkWhatIsNoRegularFileAndOpeningNeverWaits) {
  auto& p = this->place;
  p.put("txt_in/a.txt", "text");
  p.folder("txt_in/folder.txt");
  p.special("txt_in/fifo.txt");
  p.link("txt_in/to_fifo.txt", "fifo.txt");
  p.special("out_null.txt");
  FileSystem& fs = p.fs();

  EXPECT_EQ(listed_names(fs, "txt_in"),
            (std::vector<std::string>{"a.txt", "fifo.txt", "folder.txt/", "to_fifo.txt"}));
  EXPECT_EQ(irregular_names(fs, "txt_in"),
            (std::vector<std::string>{"fifo.txt", "folder.txt", "to_fifo.txt"}));
  EXPECT_EQ(listed_names(fs, ""), (std::vector<std::string>{"out_null.txt", "txt_in/"}));
  for (const char* path : {"txt_in\\fifo.txt", "txt_in\\to_fifo.txt", "txt_in\\folder.txt"}) {
    EXPECT_EQ(read_all(fs, path), "<missing>") << path;
    EXPECT_EQ(fs.copy_file(path, "copy.txt"), FsStatus::not_allowed) << path;
  }
  // Written, the FIFO gives way to a new file without waiting for a reader.
  auto out = fs.open_write("out_null.txt", true);
  out->write("listing");
  out->close();
  EXPECT_EQ(p.read("out_null.txt"), "listing");
}

// A link gives a file a second name that shares its data: publication
// puts the pages into htm_out that way.
TYPED_TEST(FileSystemContract, LinkGivesAFileASecondNameThatSharesItsData) {
  auto& p = this->place;
  p.put("txt_wrk/a.htm", "page");
  p.put("htm_out/B.htm", "old");
  FileSystem& fs = p.fs();

  EXPECT_EQ(fs.link_file("TXT_WRK\\A.HTM", "htm_out\\a.htm"), FsStatus::ok);
  EXPECT_TRUE(p.shares_data("txt_wrk/a.htm", "htm_out/a.htm"));
  EXPECT_EQ(p.read("htm_out/a.htm"), "page");
  // A file that bears the target name goes; the name it bore stays.
  EXPECT_EQ(fs.link_file("txt_wrk\\a.htm", "htm_out\\b.htm"), FsStatus::ok);
  EXPECT_EQ(p.names("htm_out"), (std::vector<std::string>{"B.htm", "a.htm"}));
  EXPECT_TRUE(p.shares_data("txt_wrk/a.htm", "htm_out/B.htm"));
  EXPECT_EQ(p.name_count("txt_wrk/a.htm"), 3);
  // Linking onto a name the file already has changes nothing.
  EXPECT_EQ(fs.link_file("txt_wrk\\a.htm", "htm_out\\A.htm"), FsStatus::ok);
  EXPECT_EQ(p.name_count("txt_wrk/a.htm"), 3);
  // Written afterwards, one name becomes a file of its own; appended to,
  // it continues a copy of the shared bytes.
  write_all(fs, "htm_out\\a.htm", "new");
  write_all(fs, "htm_out\\b.htm", " more", true);
  EXPECT_EQ(p.read("htm_out/a.htm"), "new");
  EXPECT_EQ(p.read("htm_out/B.htm"), "page more");
  EXPECT_EQ(p.read("txt_wrk/a.htm"), "page");
  EXPECT_EQ(p.name_count("txt_wrk/a.htm"), 1);
}

// What cannot share its data is refused, and nothing changes: the caller
// copies instead, or stops.
TYPED_TEST(FileSystemContract, LinkRefusesWhatCannotShareData) {
  auto& p = this->place;
  p.put("a.htm", "page");
  p.folder("folder");
  p.put("folder/x.htm", "x");
  p.link("link.htm", "a.htm");
  p.link("linked", "folder");
  p.special("fifo.htm");
  FileSystem& fs = p.fs();
  const std::vector<std::string> names = p.names();

  struct Refusal {
    const char* from;
    const char* to;
    FsStatus status;
  };
  const Refusal refusals[] = {
      {"missing.htm", "x.htm", FsStatus::file_not_found},
      {"folder", "x.htm", FsStatus::not_allowed},
      {"link.htm", "x.htm", FsStatus::not_allowed},
      {"fifo.htm", "x.htm", FsStatus::not_allowed},
      {"..\\a.htm", "x.htm", FsStatus::not_allowed},
      {"a.htm", "folder", FsStatus::not_allowed},
      {"a.htm", "", FsStatus::not_allowed},
      {"a.htm", "nofolder\\x.htm", FsStatus::path_not_found},
      {"a.htm", "linked\\y.htm", FsStatus::not_allowed},
      {"a.htm", "..\\x.htm", FsStatus::not_allowed},
  };
  for (const auto& refusal : refusals) {
    EXPECT_EQ(fs.link_file(refusal.from, refusal.to), refusal.status)
        << refusal.from << " -> " << refusal.to;
  }
  EXPECT_EQ(p.names(), names);
  EXPECT_EQ(p.names("folder"), std::vector<std::string>{"x.htm"});
  EXPECT_EQ(p.name_count("a.htm"), 1);
  EXPECT_EQ(p.names_outside(), std::vector<std::string>{});
}

// A wrapper that changes one call hands every other on: a link made
// through it shares the data on disk, and nothing is copied.
TEST(FileSystemWrapper, HandsOnEveryCallItDoesNotChange) {
  class CountingCopies : public FileSystemWrapper {
   public:
    using FileSystemWrapper::FileSystemWrapper;
    FsStatus copy_file(std::string_view from, std::string_view to) override {
      ++copies;
      return target().copy_file(from, to);
    }
    int copies = 0;
  };
  TempDir dir;
  dir.write("page_01.htm", "page");
  dir.make_dir("htm_out");
  auto disk = make_posix_file_system(dir.path());
  CountingCopies wrapper(*disk);
  EXPECT_EQ(&wrapper.target(), disk.get());
  EXPECT_EQ(wrapper.link_file("page_01.htm", "htm_out\\page_01.htm"), FsStatus::ok);
  EXPECT_EQ(wrapper.copies, 0);
  struct stat original {}, linked {};
  ASSERT_EQ(::lstat((dir.path() + "/page_01.htm").c_str(), &original), 0);
  ASSERT_EQ(::lstat((dir.path() + "/htm_out/page_01.htm").c_str(), &linked), 0);
  EXPECT_EQ(original.st_ino, linked.st_ino);
  EXPECT_EQ(original.st_nlink, 2u);
}

// The fuzz targets read files in pieces of sizes they choose.
TEST(MemoryFileSystem, ReadsInPiecesOfTheChosenSizes) {
  MemoryFileSystem fs;
  std::string text;
  for (int i = 0; i < 500; ++i) text += static_cast<char>('a' + i % 26);
  fs.put_file("t.txt", text);
  for (const std::uint32_t max_piece : {0u, 1u, 7u, 1000u}) {
    fs.pieces = testing::ReadPieces{12345, max_piece};
    auto in = fs.open_read("t.txt");
    std::string got;
    char buf[64];
    while (std::size_t n = in->read(buf, sizeof buf)) {
      EXPECT_LE(n, max_piece == 0 ? sizeof buf : std::min<std::size_t>(max_piece, sizeof buf));
      got.append(buf, n);
    }
    EXPECT_EQ(got, text) << max_piece;
  }
}

}  // namespace
}  // namespace docbase
