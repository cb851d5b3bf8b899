// The program under hostile conditions: input names that Windows could not
// hold or that clash, links and folders where the run's folders and files
// should be, entries of txt_in that are no files, two runs at once, a start
// from a foreign directory, closed standard descriptors, a budget setting
// that cannot serve, a very long path, a run killed part-way, and a disk
// that fills up. Each runs the real program in a directory of its own that
// carries the unattended marker, and checks what the README promises:
// txt_in is never changed, nothing outside the directory is touched, every
// text gets its page or is named, and the next run gives the base of a
// clean run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include <thread>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;
using e2e::expect_same_base;
using e2e::first_difference;
using e2e::KillPoint;
using e2e::mask_date_time;
using e2e::run_summary;
using e2e::RunDirectory;
using e2e::RunResult;
using e2e::sample_texts;
using e2e::SmallDisk;
using e2e::tree;

const char kDestination[] = "www.dest.example\n";
const std::string kDone = "\nIndexing is done.\n";

// The published files with their date and time lines masked.
std::map<std::string, std::string> published(const fs::path& run_dir) {
  return e2e::masked_tree(run_dir / "htm_out");
}

// The lines of standard error that stop a run (the interpreter's own
// messages aside).
std::string stop_lines(const std::string& err) {
  std::string stops;
  for (std::size_t start = 0, end; (end = err.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = err.substr(start, end + 1 - start);
    if (line.starts_with("cannot ") || line.starts_with("internal failure") ||
        line.starts_with("another run")) {
      stops += line;
    }
  }
  return stops;
}

// The last line of a console text, with its line end.
std::string last_line(const std::string& text) {
  if (text.size() < 2) return text;
  const std::size_t cut = text.rfind('\n', text.size() - 2);
  return text.substr(cut == std::string::npos ? 0 : cut + 1);
}

void install(const RunDirectory& run, const std::map<std::string, std::string>& texts) {
  run.install_program();
  for (const auto& [name, text] : texts) run.add_input(name, text);
}

// The base of one undisturbed run, and the names it leaves in its working
// directory.
struct Reference {
  std::map<std::string, std::string> base;
  std::vector<std::string> names;
};

// A clean run on the given texts and standard input, made once.
const Reference& clean_run(const std::map<std::string, std::string>& texts,
                           const std::string& input) {
  static std::map<std::pair<std::map<std::string, std::string>, std::string>, Reference> made;
  const auto key = std::make_pair(texts, input);
  if (const auto it = made.find(key); it != made.end()) return it->second;
  RunDirectory run(true);
  install(run, texts);
  const RunResult r = run.run(input);
  EXPECT_EQ(r.exit_status, 0) << run_summary(r);
  return made[key] = Reference{published(run.path()), run.names()};
}

// A clean run on the sample texts.
const Reference& reference(const std::string& input = kDestination) {
  return clean_run(sample_texts(), input);
}

// The run after a disturbed one: it must publish the same base and leave
// the same names as an undisturbed run, with txt_in as it was.
void expect_recovery(const RunDirectory& run, const std::map<std::string, std::string>& inputs,
                     const std::map<std::string, std::string>& texts = sample_texts()) {
  const RunResult again = run.run(kDestination);
  ASSERT_EQ(again.exit_status, 0) << run_summary(again);
  EXPECT_NE(again.out.find(kDone), std::string::npos);
  expect_same_base(clean_run(texts, kDestination).base, published(run.path()));
  EXPECT_EQ(run.names(), clean_run(texts, kDestination).names);
  EXPECT_EQ(tree(fs::path(run.path()) / "txt_in"), inputs);
}

// What a hostile set-up must leave as it was: txt_in (through a link, when
// txt_in is one) and a folder outside the working directory.
class Untouched {
 public:
  Untouched(const RunDirectory& run, const testing::TempDir& outside)
      : txt_in_(fs::path(run.path()) / "txt_in"),
        outside_(outside.path()),
        inputs_(tree(txt_in_)),
        outside_files_(tree(outside_)) {}
  const std::map<std::string, std::string>& inputs() const { return inputs_; }
  void expect_kept() const {
    EXPECT_EQ(tree(txt_in_), inputs_);
    EXPECT_EQ(tree(outside_), outside_files_);
  }

 private:
  fs::path txt_in_;
  fs::path outside_;
  std::map<std::string, std::string> inputs_;
  std::map<std::string, std::string> outside_files_;
};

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

// A working or output folder that is a link (to txt_in, out of the working
// directory, to nothing) or a file, in any letter case: the run stops before
// it uses the folder, with exit status 1 and one line on standard error,
// and changes nothing through it. Once the obstacle is gone, the next run
// gives the base of a clean run.
TEST(HostileFolders, AFolderThatIsALinkOrAFileStopsTheRunBeforeItIsUsed) {
  const char* const names[] = {"htm_in", "TXT_WRK", "htm_wrk", "htm_out", "Wrd_24", "txt_in"};
  const char* const kinds[] = {"link to txt_in", "link out", "dangling link", "file"};
  for (const std::string name : names) {
    for (const std::string kind : kinds) {
      SCOPED_TRACE(name + " as " + kind);
      testing::TempDir outside(false);
      outside.write("folder/sentinel.txt", "kept");
      RunDirectory run(true);
      install(run, sample_texts());
      const fs::path place = fs::path(run.path()) / name;
      const bool is_input = name == "txt_in";
      if (is_input) {
        // The texts move to where the link leads: inside, or outside.
        const fs::path texts = kind == "link out" ? fs::path(outside.path()) / "folder" / "texts"
                                                  : fs::path(run.path()) / "texts";
        fs::rename(place, texts);
        if (kind == "file") fs::remove_all(texts);
      }
      if (kind == "file") run.dir().write(name, "a file");
      if (kind == "link to txt_in") fs::create_directory_symlink(is_input ? "texts" : "txt_in", place);
      if (kind == "link out") {
        fs::create_directory_symlink(fs::path(outside.path()) / "folder" / (is_input ? "texts" : ""),
                                     place);
      }
      if (kind == "dangling link") fs::create_directory_symlink(fs::path(outside.path()) / "gone", place);
      const Untouched untouched(run, outside);
      const auto names_before = run.names();

      const RunResult r = run.run(kDestination);
      EXPECT_EQ(r.exit_status, 1) << run_summary(r);
      const std::string reason = kind == "file" ? "it is not a folder" : "it is a link";
      EXPECT_EQ(last_line(r.err), "cannot use folder " + name + ": " + reason + "\n") << run_summary(r);
      EXPECT_EQ(r.out.find("Indexing is done."), std::string::npos);
      untouched.expect_kept();

      fs::remove_all(place);
      if (is_input) {
        fs::remove_all(fs::path(run.path()) / "texts");
        install(run, sample_texts());
      }
      expect_recovery(run, tree(fs::path(run.path()) / "txt_in"));
    }
  }
}

// A file the run writes that stands as a link (out of the working directory,
// or to a text of txt_in) or shares its data with a file outside or a text
// of txt_in: the run makes a new file there and writes nothing through the
// old entry. The run itself works and gives the base of a clean run.
TEST(HostileFiles, AWorkingFileThatIsALinkIsReplacedNeverWrittenInto) {
  // Written at the start, by the tool checks (appended to), as a listing,
  // as a numbered page, and in htm_out.
  const char* const names[] = {"key.select.txt", "out_null.txt", "DIR_01.TXT", "txt_file.list",
                               "page_02.htm", "htm_out/index.htm"};
  const char* const kinds[] = {"link out", "link to a text", "hard link out",
                               "hard link to a text"};
  for (const std::string name : names) {
    for (const std::string kind : kinds) {
      SCOPED_TRACE(name + " as " + kind);
      testing::TempDir outside(false);
      outside.write("precious.txt", "precious");
      RunDirectory run(true);
      install(run, sample_texts());
      const fs::path target = kind.ends_with("out") ? fs::path(outside.path()) / "precious.txt"
                                                    : fs::path(run.path()) / "txt_in" / "doc 1.txt";
      const fs::path place = fs::path(run.path()) / name;
      fs::create_directories(place.parent_path());
      if (kind.starts_with("hard")) {
        fs::create_hard_link(target, place);
      } else {
        fs::create_symlink(target, place);
      }
      const Untouched untouched(run, outside);

      const RunResult r = run.run(kDestination);
      EXPECT_EQ(r.exit_status, 0) << run_summary(r);
      EXPECT_NE(r.out.find(kDone), std::string::npos);
      EXPECT_EQ(stop_lines(r.err), "");
      untouched.expect_kept();
      expect_same_base(reference().base, published(run.path()));
      EXPECT_EQ(run.names(), reference().names);
    }
  }
}

// Two runs started together in one directory, a few times over: the one
// that takes the directory works (it waits at the destination prompt until
// the other has ended); the other stops at once with one line, exit status
// 1 and nothing changed.
TEST(HostileRuns, OfTwoRunsStartedTogetherOneWorksAndTheOtherRefuses) {
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunDirectory run(true);
    install(run, sample_texts());
    const auto inputs = tree(fs::path(run.path()) / "txt_in");
    // Both wait on one pipe and become the program when it brings them a
    // byte each.
    int gate[2];
    ASSERT_EQ(::pipe2(gate, O_CLOEXEC), 0);
    const std::string program = "./" + e2e::program_file_name();
    e2e::StartedProcess a = e2e::start_process(run.path(), program, program, {}, gate[0]);
    e2e::StartedProcess b = e2e::start_process(run.path(), program, program, {}, gate[0]);
    ASSERT_EQ(::write(gate[1], "go", 2), 2);
    ::close(gate[0]);
    ::close(gate[1]);
    // The one that refuses ends by itself; the one that works cannot end
    // before its destination line comes.
    e2e::StartedProcess* refused = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (refused == nullptr && std::chrono::steady_clock::now() < deadline) {
      for (e2e::StartedProcess* started : {&a, &b}) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(started->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == started->pid) {
          refused = started;
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(refused, nullptr) << "neither run refused";
    const e2e::StartedProcess& working = refused == &a ? b : a;
    const RunResult no = e2e::collect(*refused, "");
    EXPECT_EQ(no.exit_status, 1) << run_summary(no);
    EXPECT_EQ(no.err, "another run is using this directory\n");
    EXPECT_EQ(no.out, "");
    const RunResult yes = e2e::collect(working, kDestination);
    EXPECT_EQ(yes.exit_status, 0) << run_summary(yes);
    EXPECT_NE(yes.out.find(kDone), std::string::npos);
    EXPECT_EQ(yes.err.find("another run"), std::string::npos);
    expect_same_base(reference().base, published(run.path()));
    EXPECT_EQ(run.names(), reference().names);
    EXPECT_EQ(tree(fs::path(run.path()) / "txt_in"), inputs);
  }
}

// Entries of txt_in named *.txt that are no regular files: a folder, a FIFO,
// a socket, a link to a device and a link to a folder. Each is named on
// standard error, none is counted or gets a page, and nothing waits.
TEST(HostileInputs, EntriesThatAreNoRegularFilesAreNamedAndGetNoPage) {
  RunDirectory run(true);
  install(run, sample_texts());
  const fs::path txt_in = fs::path(run.path()) / "txt_in";
  fs::create_directory(txt_in / "y.txt");
  ASSERT_EQ(::mkfifo((txt_in / "x.txt").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (txt_in / "s.txt").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  fs::create_symlink("/dev/null", txt_in / "device.txt");
  fs::create_directory_symlink("y.txt", txt_in / "folder link.txt");
  testing::TempDir outside(false);
  const Untouched untouched(run, outside);

  const RunResult r = run.run(kDestination, std::chrono::seconds(60));
  ASSERT_FALSE(r.timed_out) << run_summary(r);
  EXPECT_EQ(r.exit_status, 0) << run_summary(r);
  EXPECT_NE(r.out.find("\nnumber of files = 6\n"), std::string::npos) << run_summary(r);
  std::string named;
  for (std::size_t start = 0, end; (end = r.err.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = r.err.substr(start, end + 1 - start);
    if (line.find(" is left out: ") != std::string::npos) named += line;
  }
  const std::string reason = " is left out: it is not a regular file\n";
  EXPECT_EQ(named, "txt_in\\device.txt" + reason + "txt_in\\folder link.txt" + reason +
                       "txt_in\\s.txt" + reason + "txt_in\\x.txt" + reason + "txt_in\\y.txt" +
                       reason);
  untouched.expect_kept();
  expect_same_base(reference().base, published(run.path()));

  for (const char* entry : {"y.txt", "x.txt", "s.txt", "device.txt", "folder link.txt"}) {
    fs::remove(txt_in / entry);
  }
  expect_recovery(run, tree(txt_in));
}

// A text that cannot be read for want of permission is named with that
// reason; the others get their pages. Permissions bind only other users,
// so the superuser runs the program as "nobody".
TEST(HostileInputs, AnUnreadableTextIsNamedWithItsReason) {
  RunDirectory run(true);
  auto texts = sample_texts();
  texts["closed.txt"] = "closed words\r\n";
  install(run, texts);
  const fs::path closed = fs::path(run.path()) / "txt_in" / "closed.txt";
  fs::permissions(run.path(), fs::perms::all);
  fs::permissions(closed, fs::perms::none);
  testing::TempDir outside(false);
  const Untouched untouched(run, outside);

  e2e::ChildSetup as_nobody;
  as_nobody.as_nobody = true;
  const RunResult r = run.run_with(kDestination, as_nobody);
  EXPECT_EQ(r.exit_status, 0) << run_summary(r);
  EXPECT_NE(r.err.find(closed.string() + "\nAccess is denied.\n"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(kDone), std::string::npos);
  untouched.expect_kept();

  fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_write);
  expect_recovery(run, tree(fs::path(run.path()) / "txt_in"), texts);
}

// A folder where the run writes a file of that name (a numbered page, a
// word-source page, a listing, a file of the dialogue or the tool checks,
// a page of the base, a working copy, a published page): the run stops
// with one line naming the file, and moves nothing into the folder.
TEST(HostileFiles, AWorkingNameTakenByAFolderStopsTheRun) {
  const char* const names[] = {"page_02.htm",   "doc_1_01.htm",  "dir_01.txt",
                               "key.select.txt", "check_01.txt", "out_null.txt",
                               "index.htm",      "i_1.htm",       "htm_out\\page_01.htm",
                               "txt_wrk\\doc 1.txt"};
  for (const std::string name : names) {
    SCOPED_TRACE(name);
    RunDirectory run(true);
    install(run, sample_texts());
    std::string host = name;
    std::replace(host.begin(), host.end(), '\\', '/');
    run.dir().make_dir(host);
    testing::TempDir outside(false);
    const Untouched untouched(run, outside);

    const RunResult r = run.run(kDestination);
    EXPECT_EQ(r.exit_status, 1) << run_summary(r);
    EXPECT_EQ(last_line(r.err), "cannot write " + name + ": Is a directory\n") << run_summary(r);
    EXPECT_EQ(r.out.find("Indexing is done."), std::string::npos);
    EXPECT_EQ(run.names(host), std::vector<std::string>{});
    untouched.expect_kept();

    fs::remove(fs::path(run.path()) / host);
    expect_recovery(run, untouched.inputs());
  }
}

// Started from a directory that does not hold the program, with or without
// the unattended marker, among files of the names the dialogue and the tool
// checks write: the run stops at the find check as the described program
// does, and every file there stays as it was.
TEST(HostileStart, AForeignDirectoryIsLeftAsItWas) {
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "unmarked");
    RunDirectory run(marked);
    install(run, sample_texts());
    fs::remove(fs::path(run.path()) / e2e::program_file_name());
    for (const char* name : {"key.select.txt", "check_01.txt", "check_02.txt", "check_x.txt",
                             "out_null.txt", "out_null.list", "dir_01.txt"}) {
      run.dir().write(name, std::string("kept ") + name);
    }
    const auto before = tree(run.path());

    // Unmarked, the three screens take a "1" each, and the stop prompt one.
    const RunResult r = run.run_from_elsewhere(marked ? "" : "1111");
    EXPECT_EQ(r.exit_status, 1) << run_summary(r);
    EXPECT_TRUE(r.out.ends_with("\ncmd\nfind\n" + std::string(21, '-') +
                                "\nChecking for find.exe!\nThe system path to the program is most "
                                "likely to be configured.\n<1> = continue and end\n"))
        << run_summary(r);
    EXPECT_EQ(tree(run.path()), before);

    if (marked) {
      run.install_program();
      expect_recovery(run, tree(fs::path(run.path()) / "txt_in"));
    }
  }
}

// Standard descriptors closed at start are opened on the null device, so no
// file of the run takes their place: each run gives the base of a clean
// run (input closed reads as its end: no destination address).
TEST(HostileStart, ClosedStandardDescriptorsTakeNoFileOfTheRun) {
  const std::vector<int> cases[] = {{0}, {1}, {2}, {0, 1, 2}};
  for (const auto& closed : cases) {
    std::string trace = "closed:";
    for (const int fd : closed) trace += " " + std::to_string(fd);
    SCOPED_TRACE(trace);
    RunDirectory run(true);
    install(run, sample_texts());
    testing::TempDir outside(false);
    const Untouched untouched(run, outside);
    e2e::ChildSetup setup;
    setup.closed = closed;
    const bool input_closed = closed.front() == 0;
    const std::string input = input_closed ? "" : kDestination;

    const RunResult r = run.run_with(input, setup);
    EXPECT_EQ(r.exit_status, 0) << run_summary(r);
    untouched.expect_kept();
    expect_same_base(reference(input).base, published(run.path()));
    EXPECT_EQ(run.names(), reference(input).names);
    expect_recovery(run, untouched.inputs());
  }
}

// DOCBASE_MEMORY_BUDGET: a value the run cannot take stops it at once with
// one line naming the variable and what it takes, and nothing written;
// the values it takes give the base of a clean run.
TEST(HostileStart, AMemoryBudgetSettingThatCannotServeStopsTheRun) {
  struct BudgetVariable {
    explicit BudgetVariable(const char* value) { ::setenv("DOCBASE_MEMORY_BUDGET", value, 1); }
    ~BudgetVariable() { ::unsetenv("DOCBASE_MEMORY_BUDGET"); }
  };
  RunDirectory run(true);
  install(run, sample_texts());
  const auto before = tree(run.path());
  for (const char* value : {"abc", "-1", "0", "1e3", "1G5", "1.5G", "17592186044416", "3M",
                            "4095K", " 8", "8 ", "K", "+8", "0x10"}) {
    SCOPED_TRACE(value);
    const BudgetVariable budget(value);
    const RunResult r = run.run(kDestination);
    EXPECT_EQ(r.exit_status, 1) << run_summary(r);
    EXPECT_EQ(r.err, "DOCBASE_MEMORY_BUDGET=" + std::string(value) +
                         ": give a whole number of MiB, or a whole number followed by K, M or G, "
                         "of at least 4 MiB\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tree(run.path()), before);
  }
  for (const char* value : {"4", "4096k", "1G"}) {
    SCOPED_TRACE(value);
    const BudgetVariable budget(value);
    expect_recovery(run, tree(fs::path(run.path()) / "txt_in"));
  }
}

// DOCBASE_JOBS: a thread count the run cannot take stops it the same way;
// the counts it takes give the base of a clean run.
TEST(HostileStart, AJobsSettingThatCannotServeStopsTheRun) {
  struct JobsVariable {
    explicit JobsVariable(const char* value) { ::setenv("DOCBASE_JOBS", value, 1); }
    ~JobsVariable() { ::unsetenv("DOCBASE_JOBS"); }
  };
  RunDirectory run(true);
  install(run, sample_texts());
  const auto before = tree(run.path());
  for (const char* value : {"0", "-1", "abc", "2.5", "257", " 2", "+2", "1e2"}) {
    SCOPED_TRACE(value);
    const JobsVariable jobs(value);
    const RunResult r = run.run(kDestination);
    EXPECT_EQ(r.exit_status, 1) << run_summary(r);
    EXPECT_EQ(r.err, "DOCBASE_JOBS=" + std::string(value) +
                         ": give a whole number of threads from 1 to 256\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tree(run.path()), before);
  }
  for (const char* value : {"1", "3", "256"}) {
    SCOPED_TRACE(value);
    const JobsVariable jobs(value);
    expect_recovery(run, tree(fs::path(run.path()) / "txt_in"));
  }
}

// A run directory whose path is just under the system's limit for a path,
// or over it: every file operation goes relative to a folder, so the run
// works as anywhere else.
TEST(HostileStart, ARunDirectoryWithAVeryLongPathWorks) {
  for (const std::size_t length : {std::size_t{4000}, std::size_t{4080}, std::size_t{4200}}) {
    SCOPED_TRACE("path of " + std::to_string(length) + " bytes");
    testing::TempDir top(true);
    // The deep folders are made one at a time; the run's folder is made
    // with a short path and then moved to the bottom.
    int folder = ::open(top.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    std::string path = top.path();
    const std::string step(200, 'd');
    while (path.size() + 1 + step.size() + 1 + 40 < length) {
      ASSERT_EQ(::mkdirat(folder, step.c_str(), 0755), 0);
      const int next = ::openat(folder, step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(folder);
      ASSERT_GE(next, 0);
      folder = next;
      path += "/" + step;
    }
    const std::string leaf(length - path.size() - 1, 'e');
    path += "/" + leaf;
    ASSERT_EQ(path.size(), length);
    RunDirectory staged(true);
    install(staged, sample_texts());
    const int top_fd = ::open(top.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::renameat(AT_FDCWD, staged.path().c_str(), folder, leaf.c_str()), 0);

    const std::string program = "./" + e2e::program_file_name();
    const RunResult r = e2e::run_process(path, program, program, kDestination);
    EXPECT_EQ(r.exit_status, 0) << run_summary(r);
    EXPECT_NE(r.out.find(kDone), std::string::npos);

    // Brought back up, the run's folder can be looked at.
    ASSERT_EQ(::renameat(folder, leaf.c_str(), top_fd, "run"), 0);
    ::close(folder);
    ::close(top_fd);
    const fs::path run = fs::path(top.path()) / "run";
    expect_same_base(reference().base, published(run));
    EXPECT_EQ(tree(run / "txt_in"), sample_texts());
    // Flattened one level at a time, the deep folders can be removed.
    fs::path chain = fs::path(top.path()) / step;
    while (fs::exists(chain / step)) {
      fs::rename(chain / step, fs::path(top.path()) / "next");
      fs::remove(chain);
      fs::rename(fs::path(top.path()) / "next", chain);
    }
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
      // The stop is one line on standard error, the last, naming the file.
      const std::string stop = last_line(full.err);
      EXPECT_TRUE(stop.starts_with("cannot write ") &&
                  stop.ends_with(": No space left on device\n"))
          << run_summary(full);
      EXPECT_EQ(full.err.find("cannot write "), full.err.size() - stop.size())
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
