// The program under hostile conditions: input names that Windows could not
// hold or that clash, working folders that are links or files, a run killed
// part-way, and a disk that fills up. Each runs the real program in a
// directory of its own that carries the unattended marker.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;
using e2e::first_difference;
using e2e::KillPoint;
using e2e::mask_date_time;
using e2e::run_summary;
using e2e::RunDirectory;
using e2e::RunResult;

const char kDestination[] = "www.dest.example\n";
const std::string kDone = "\nIndexing is done.\n";

std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below a folder by its relative path, with its bytes; links
// are shown as "-> target".
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      files[relative] = "-> " + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      files[relative + "/"] = "";
    } else {
      files[relative] = read_host_file(it->path());
    }
  }
  return files;
}

// The published files with their date and time lines masked.
std::map<std::string, std::string> published(const fs::path& run_dir) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : tree(run_dir / "htm_out")) files[name] = mask_date_time(bytes);
  return files;
}

void expect_same_base(const std::map<std::string, std::string>& expected,
                      const std::map<std::string, std::string>& actual) {
  std::vector<std::string> want, got;
  for (const auto& entry : expected) want.push_back(entry.first);
  for (const auto& entry : actual) got.push_back(entry.first);
  ASSERT_EQ(got, want);
  for (const auto& [name, bytes] : expected) {
    EXPECT_TRUE(actual.at(name) == bytes) << name << ": " << first_difference(bytes, actual.at(name));
  }
}

// Six texts of twenty lines: enough for two page groups and for every stage
// to take a moment.
std::map<std::string, std::string> sample_texts() {
  static const char* const kWords[] = {"river",  "stone",  "lantern", "harbor", "meadow",
                                       "copper", "willow", "signal",  "ember",  "quartz"};
  std::map<std::string, std::string> texts;
  unsigned state = 7;
  for (int doc = 1; doc <= 6; ++doc) {
    std::string text;
    for (int line = 0; line < 20; ++line) {
      for (int word = 0; word < 8; ++word) {
        state = state * 1103515245u + 12345u;
        text += std::string(word ? " " : "") + kWords[(state >> 16) % 10] +
                std::to_string((state >> 8) % 40);
      }
      text += "\r\n";
    }
    texts["doc " + std::to_string(doc) + ".txt"] = text;
  }
  return texts;
}

void install(const RunDirectory& run, const std::map<std::string, std::string>& texts) {
  run.install_program();
  for (const auto& [name, text] : texts) run.add_input(name, text);
}

// The base of one undisturbed run on the sample texts, and the names it
// leaves in its working directory.
struct Reference {
  std::map<std::string, std::string> base;
  std::vector<std::string> names;
};

const Reference& reference() {
  static const Reference made = [] {
    RunDirectory run(true);
    install(run, sample_texts());
    const RunResult r = run.run(kDestination);
    EXPECT_EQ(r.exit_status, 0) << run_summary(r);
    return Reference{published(run.path()), run.names()};
  }();
  return made;
}

// The run after a disturbed one: it must publish the same base and leave
// the same names as an undisturbed run, with txt_in as it was.
void expect_recovery(const RunDirectory& run, const std::map<std::string, std::string>& inputs) {
  const RunResult again = run.run(kDestination);
  ASSERT_EQ(again.exit_status, 0) << run_summary(again);
  EXPECT_NE(again.out.find(kDone), std::string::npos);
  expect_same_base(reference().base, published(run.path()));
  EXPECT_EQ(run.names(), reference().names);
  EXPECT_EQ(tree(fs::path(run.path()) / "txt_in"), inputs);
}

// Inputs whose names clash with the program's own, with each other, or
// with what Windows can hold: every one either gets its page or is named
// on standard error, and the run goes on.
TEST(HostileNames, EveryTextGetsAPageOrIsNamed) {
  RunDirectory run(true);
  run.install_program();
  const std::map<std::string, std::string> texts = {
      {"plain.txt", "alpha apple\r\n"},
      {"f_promote.txt", "promoted banana\r\n"},
      {"my_f_promote.txt", "mine cherry\r\n"},
      {"CaseName.txt", "first damson\r\n"},
      {"casename.txt", "second elder\r\n"},
      {std::string(249, 'n') + ".txt", "long fig\r\n"},
      {"quote\"d.txt", "quoted grape\r\n"},
      {"back\\slash.txt", "backslash hazel\r\n"},
      {"star*.txt", "star iris\r\n"},
      {"what?.txt", "question juniper\r\n"},
      {"ctl\x01\x1b.txt", "control kiwi\r\n"},
      {"plain.txt b.txt", "later lime\r\n"},  // its page is plain.htm too
  };
  for (const auto& [name, text] : texts) run.add_input(name, text);
  testing::TempDir outside(false);
  outside.write("secret.txt", "outside mango\r\n");
  fs::create_symlink(fs::path(outside.path()) / "secret.txt",
                     fs::path(run.path()) / "txt_in" / "linked.txt");
  const auto inputs = tree(fs::path(run.path()) / "txt_in");

  const RunResult r = run.run(kDestination);
  ASSERT_EQ(r.exit_status, 0) << run_summary(r);
  EXPECT_NE(r.out.find("\nnumber of files = 6\n"), std::string::npos) << run_summary(r);
  EXPECT_NE(r.out.find(kDone), std::string::npos);

  const std::string windows =
      " is left out: its name holds a byte below 32 or one of < > : \" / \\ | ? *\n";
  std::string named;
  std::size_t start = 0;
  for (std::size_t end = r.err.find('\n'); end != std::string::npos;
       start = end + 1, end = r.err.find('\n', start)) {
    const std::string line = r.err.substr(start, end + 1 - start);
    if (line.find(" is left out: ") != std::string::npos ||
        line.find(" gets no page: ") != std::string::npos) {
      named += line;
    }
  }
  EXPECT_EQ(named, "txt_in\\back\\slash.txt" + windows +
                       "txt_in\\casename.txt is left out: its name differs from CaseName.txt "
                       "only in letter case\n"
                       "txt_in\\ctl\\x01\\x1B.txt" + windows +
                       "txt_in\\" + std::string(249, 'n') +
                       ".txt is left out: its name is longer than 240 bytes\n"
                       "txt_in\\quote\"d.txt" + windows + "txt_in\\star*.txt" + windows +
                       "txt_in\\what?.txt" + windows +
                       "txt_wrk\\plain.txt gets no page: plain.txt b.txt takes its page name "
                       "plain.htm\n");
  // A link that points out of the working directory is not read; its copy
  // fails and names it.
  EXPECT_NE(r.err.find(run.path() + "/txt_in/linked.txt\nAccess is denied.\n"), std::string::npos)
      << r.err;

  // The advertising page, then the kept texts in the order of their page
  // names, each page holding its own text.
  const std::pair<const char*, const char*> pages[] = {
      {"page_02.htm", "damson"},
      {"page_03.htm", "banana"},
      {"page_04.htm", "cherry"},
      {"page_05.htm", "lime"},
  };
  const auto base = published(run.path());
  // Five pages in one group of six (the listed count): the pages, the
  // content list, the home index, i_1 and s_1.
  EXPECT_EQ(base.size(), 9u);
  EXPECT_NE(base.at("page_01.htm").find("companis"), std::string::npos);
  for (const auto& [page, word] : pages) {
    ASSERT_TRUE(base.count(page)) << page;
    EXPECT_NE(base.at(page).find(word), std::string::npos) << page << " lacks " << word;
  }
  EXPECT_NE(base.at("page_03.htm").find("htm_wrk\\file_f_promote.htm"), std::string::npos);
  for (const auto& [name, bytes] : base) {
    EXPECT_EQ(bytes.find("mango"), std::string::npos) << name << " holds text from outside";
  }
  EXPECT_EQ(tree(fs::path(run.path()) / "txt_in"), inputs);
}

// A working or output folder that stands as a link pointing out, a file or
// a dangling link, in any letter case: the run stops at once with exit
// status 1 and one line naming it, and touches nothing outside.
TEST(UnusableFolders, StopTheRunWithOneLine) {
  struct Case {
    const char* name;
    const char* kind;  // "link", "file" or "dangling"
  };
  const Case cases[] = {
      {"htm_in", "link"},   {"txt_wrk", "link"},  {"htm_wrk", "link"},   {"htm_out", "link"},
      {"HTM_OUT", "link"},  {"Wrd_24", "link"},   {"txt_in", "link"},    {"htm_in", "file"},
      {"TXT_WRK", "file"},  {"htm_wrk", "file"},  {"htm_out", "file"},   {"wrd_24", "file"},
      {"htm_out", "dangling"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + c.kind);
    testing::TempDir outside(false);
    outside.write("folder/sentinel.txt", "kept");
    outside.write("folder/a.txt", "outside text");
    const auto outside_before = tree(outside.path());
    RunDirectory run(true);
    install(run, {{"a.txt", "alpha apple\r\n"}});
    const fs::path place = fs::path(run.path()) / c.name;
    const std::string kind = c.kind;
    if (std::string(c.name) == "txt_in") fs::remove_all(place);
    if (kind == "file") run.dir().write(c.name, "a file");
    if (kind == "link") fs::create_directory_symlink(fs::path(outside.path()) / "folder", place);
    if (kind == "dangling") fs::create_directory_symlink(fs::path(outside.path()) / "gone", place);
    const auto inputs = tree(fs::path(run.path()) / "txt_in");

    const RunResult r = run.run(kDestination);
    EXPECT_EQ(r.exit_status, 1) << run_summary(r);
    const std::string reason = kind == "file" ? "it is not a folder"
                                              : "it is a link that points out of the working directory";
    EXPECT_TRUE(r.out.ends_with("\ncannot use folder " + std::string(c.name) + ": " + reason + "\n"))
        << run_summary(r);
    EXPECT_EQ(r.out.find("Indexing is done."), std::string::npos);
    EXPECT_EQ(tree(outside.path()), outside_before);
    EXPECT_EQ(tree(fs::path(run.path()) / "txt_in"), inputs);
  }
}

// A working file that the run writes before its leftover removal, standing
// as a link that points out: the run cannot write it, so it stops with one
// line naming it, writes nothing outside, and recovers once the link is
// gone. A listing lost in silence would leave pages out.
TEST(UnusableFolders, LinkedWorkingFileStopsTheRun) {
  for (const char* name : {"key.select.txt", "txt_file.list", "TXT_WRK.LIST", "out_null.list"}) {
    SCOPED_TRACE(name);
    // The line names the file as the run writes it.
    std::string written = name;
    for (char& c : written) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    testing::TempDir outside(false);
    outside.write("target.txt", "kept");
    RunDirectory run(true);
    install(run, sample_texts());
    const fs::path link = fs::path(run.path()) / name;
    fs::create_symlink(fs::path(outside.path()) / "target.txt", link);
    const auto inputs = tree(fs::path(run.path()) / "txt_in");

    const RunResult r = run.run(kDestination);
    EXPECT_EQ(r.exit_status, 1) << run_summary(r);
    EXPECT_TRUE(r.out.ends_with("\ncannot write " + written + ": Access is denied.\n"))
        << run_summary(r);
    EXPECT_EQ(outside.read("target.txt"), "kept");
    fs::remove(link);
    expect_recovery(run, inputs);
  }
}

// SIGKILL at points spread over the whole run, found by what any run
// shows: its console lines and the folders and files it makes. Wherever
// the kill lands, the next run gives the same base as an undisturbed run.
TEST(KilledRuns, TheNextRunGivesTheSameBase) {
  using std::chrono::milliseconds;
  const KillPoint points[] = {
      {"Active code page", "", milliseconds(0)},
      {"", "txt_wrk", milliseconds(0)},
      {"", "htm_wrk", milliseconds(2)},
      {"number of files =", "", milliseconds(0)},
      {"web address for destination search", "", milliseconds(0)},
      {"", "htm_in/f_promote.htm", milliseconds(0)},
      {"processed 1%", "", milliseconds(0)},
      {"processed 1%", "", milliseconds(20)},
      {"processed 10%", "", milliseconds(10)},
      {"processed 20%", "", milliseconds(0)},
      {"processed 20%", "", milliseconds(30)},
      {"processed 30%", "", milliseconds(5)},
      {"processed 40%", "", milliseconds(0)},
      {"processed 40%", "", milliseconds(25)},
      {"processed 50%", "", milliseconds(5)},
      {"processed 50%", "", milliseconds(40)},
      {"processed 60%", "", milliseconds(5)},
      {"processed 80%", "", milliseconds(0)},
      {"processed 90%", "", milliseconds(0)},
      {"", "htm_out/page_03.htm", milliseconds(0)},
      {"", "htm_out/index.htm", milliseconds(0)},
      {"processed 100%", "", milliseconds(0)},
  };
  const auto texts = sample_texts();
  int killed = 0;
  for (const auto& point : points) {
    SCOPED_TRACE("kill at " + point.output + point.path + " + " +
                 std::to_string(point.delay.count()) + " ms");
    RunDirectory run(true);
    install(run, texts);
    const auto inputs = tree(fs::path(run.path()) / "txt_in");
    const RunResult first = run.run_until(kDestination, point);
    // A kill that comes after the end finds a finished run.
    if (first.exit_status == 128 + SIGKILL) ++killed;
    EXPECT_TRUE(first.exit_status == 128 + SIGKILL || first.exit_status == 0) << run_summary(first);
    EXPECT_EQ(tree(fs::path(run.path()) / "txt_in"), inputs);
    expect_recovery(run, inputs);
  }
  EXPECT_GT(killed, 0);
}

// The temporary files a kill can leave behind (a line sort's chunks and
// merge passes) are named so that no listing shows them; the next run
// still removes them.
TEST(KilledRuns, TemporariesLeftBehindAreRemovedByTheNextRun) {
  RunDirectory run(true);
  install(run, sample_texts());
  for (const char* name : {"sort-chunk-3:tmp", "line-sort-chunk-1:tmp", "line-sort-merge-9:tmp"}) {
    run.dir().write(name, "left by a killed run");
  }
  expect_recovery(run, tree(fs::path(run.path()) / "txt_in"));
}

// A small tmpfs of its own, unmounted when the object dies.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& path) : path_(path) {
    fs::create_directory(path_);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64m,nr_inodes=4096,mode=755") != 0) {
      refused_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (refused_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& refused() const { return refused_; }
  // Leaves room for this many more bytes and files (0: as much as mounted).
  void leave_room(std::uint64_t bytes, std::uint64_t files) {
    struct statvfs now {};
    ASSERT_EQ(::statvfs(path_.c_str(), &now), 0);
    const std::uint64_t used_bytes = (now.f_blocks - now.f_bfree) * now.f_frsize;
    const std::uint64_t used_files = now.f_files - now.f_ffree;
    const std::string options =
        "size=" + (bytes > 0 ? std::to_string(used_bytes + bytes) : std::string("64m")) +
        ",nr_inodes=" + std::to_string(files > 0 ? used_files + files : 4096);
    ASSERT_EQ(::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()), 0)
        << options << ": " << std::strerror(errno);
  }

 private:
  std::string path_;
  std::string refused_;
};

// A disk that runs out of room, or of files, at points spread over the run:
// the room grows step by step until a run finishes. Every run that ran out
// stops with exit status 1 and a line naming the file, txt_in stays as it
// was, and the next run with room gives the same base.
TEST(FullDisk, RunStopsNamingTheFileAndTheNextRunRecovers) {
  RunDirectory holder(true);
  SmallDisk disk(holder.path() + "/disk");
  if (!disk.refused().empty()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.refused();
  std::uint64_t base_bytes = 0;
  for (const auto& [name, bytes] : reference().base) base_bytes += bytes.size();

  const fs::path work = fs::path(holder.path()) / "disk" / "work";
  const std::string program = e2e::program_file_name();
  auto run_in_work = [&] {
    return e2e::run_process(work.string(), (work / program).string(), "./" + program, kDestination);
  };
  for (const bool of_files : {false, true}) {
    int stopped = 0;
    // Bytes from a sixteenth of the base, doubling; files from one, by three.
    for (std::uint64_t room = of_files ? 1 : base_bytes / 16;; room *= of_files ? 3 : 2) {
      SCOPED_TRACE("room for " + std::to_string(room) + (of_files ? " files" : " bytes"));
      ASSERT_LT(room, of_files ? 4096u : 48u << 20) << "no room was enough";
      fs::remove_all(work);
      fs::create_directories(work / "txt_in");
      fs::copy_file(e2e::program_path(), work / program);
      for (const auto& [name, text] : sample_texts()) {
        std::ofstream(work / "txt_in" / name, std::ios::binary) << text;
      }
      const auto inputs = tree(work / "txt_in");
      disk.leave_room(of_files ? 0 : room, of_files ? room : 0);

      const RunResult full = run_in_work();
      if (full.exit_status == 0) {
        // The room was enough: the whole base.
        expect_same_base(reference().base, published(work));
        break;
      }
      ++stopped;
      EXPECT_EQ(full.exit_status, 1) << run_summary(full);
      const std::string last_line = full.out.substr(full.out.rfind('\n', full.out.size() - 2) + 1);
      // The line sort names its merge output on its own error screen.
      const bool sort_screen =
          full.out.find("\n---------- sort error ----------\n") != std::string::npos;
      EXPECT_TRUE((last_line.starts_with("cannot write ") &&
                   last_line.ends_with(": No space left on device\n")) ||
                  sort_screen)
          << run_summary(full);
      EXPECT_EQ(full.out.find("Indexing is done."), std::string::npos);
      EXPECT_EQ(tree(work / "txt_in"), inputs);

      disk.leave_room(0, 0);
      const RunResult again = run_in_work();
      ASSERT_EQ(again.exit_status, 0) << run_summary(again);
      expect_same_base(reference().base, published(work));
      EXPECT_EQ(tree(work / "txt_in"), inputs);
    }
    EXPECT_GE(stopped, 3);
  }
}

}  // namespace
}  // namespace docbase
