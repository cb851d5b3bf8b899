// The front door's own logic: the command line, the refusals, the private
// folders a killed build leaves, the progress line and the publication.
#include "app/build_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host_folders.h"
#include "support/test_env.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;
using testing::FakeConsole;
using testing::TempDir;

// ---- the command line --------------------------------------------------------

std::vector<std::string> words(const std::string& line) {
  // Splits at blanks alone, with no quoting, so an argument that holds a blank cannot be written
  // this way. A run of blanks gives no empty words, and an empty line gives an empty vector, which
  // is how the "no command given" case is reached.
  std::vector<std::string> out;
  std::string word;
  // The added blank ends the last word; without it "build texts" would yield just "build".
  for (char c : line + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}

// Each row pairs a command line with the options it must produce. Rows that share a want prove
// that the spellings are equal: a value may follow as the next word, after "=", or directly behind
// a short option, and options may stand before the command.
TEST(CommandLine, EveryFormOfAnOptionReadsTheSame) {
  struct Case {
    std::vector<std::string> args;
    BuildOptions want;
  };
  BuildOptions all;
  all.input = "texts";
  all.output = "site";
  all.site = "www.x.org";
  // 67,108,864 bytes, which both "64" and "64M" must give: a number without a letter counts MiB.
  all.memory_budget = std::size_t{64} << 20;
  all.jobs = 3;
  all.quiet = all.force = true;
  BuildOptions plain;
  plain.input = "texts";
  plain.output = "site";
  // An input whose name begins with a dash can be given after "--", which ends the options;
  // everything else stays as in the plain build.
  BuildOptions dashed = plain;
  dashed.input = "-texts";
  const Case cases[] = {
      {words("build texts -o site"), plain},
      {words("build texts --output site"), plain},
      {words("build texts --output=site"), plain},
      {words("build texts -osite"), plain},
      {words("-o site build texts"), plain},
      {words("build texts -o site --site www.x.org --memory-budget 64 -j 3 --quiet --force"), all},
      {words("build --site=www.x.org --memory-budget=64M --jobs=3 -q -f texts -o site"), all},
      {words("build -j3 -fq texts -o site --site www.x.org --memory-budget 65536K"), {}},
      {words("build -o site -- -texts"), dashed},
  };
  for (const auto& c : cases) {
    // All rows share the assertions below, so a failure has to carry its arguments to be
    // traceable. The leading :: picks GoogleTest's namespace whatever other testing namespace is
    // in scope.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Command command = parse_command(c.args);
    // An empty input in want marks a line that must be refused. No buildable row can be mistaken
    // for one, since each names its input.
    if (c.want.input.empty()) {
      // Short flags do not combine: -fq is refused.
      EXPECT_EQ(command.kind, Command::usage_error);
      continue;
    }
    // Fatal, unlike the checks after it: the options mean nothing unless the line was read as a
    // build, and the parser's own error then explains the failure.
    ASSERT_EQ(command.kind, Command::build) << command.error;
    EXPECT_EQ(command.options.input, c.want.input);
    EXPECT_EQ(command.options.output, c.want.output);
    EXPECT_EQ(command.options.site, c.want.site);
    // Compares optionals, so the plain rows also prove that an absent option stays nullopt and
    // that the parser fills in no default. In the same way jobs must stay 0 there.
    EXPECT_EQ(command.options.memory_budget, c.want.memory_budget);
    EXPECT_EQ(command.options.jobs, c.want.jobs);
    EXPECT_EQ(command.options.quiet, c.want.quiet);
    EXPECT_EQ(command.options.force, c.want.force);
  }
}

// Some of these lines are incomplete: "build texts --help" has no output and "build --version -o
// x" has no input. Help and version must therefore be settled before the parser complains of
// missing arguments.
TEST(CommandLine, HelpAndVersionWinWherevertheyStand) {
  EXPECT_EQ(parse_command(words("--help")).kind, Command::help);
  EXPECT_EQ(parse_command(words("-h")).kind, Command::help);
  EXPECT_EQ(parse_command(words("build texts --help")).kind, Command::help);
  EXPECT_EQ(parse_command(words("--version")).kind, Command::version);
  EXPECT_EQ(parse_command(words("build --version -o x")).kind, Command::version);
}

// The messages are compared whole, so changing their wording means changing this table. An option
// is named as it was typed, -j or --jobs. For the job count, 0 and -1 fall below the range of 1 to
// 256 and 2000 above it; a budget of 3 means 3 MiB, under the floor of 4.
TEST(CommandLine, WhatIsWrongIsSaidInOneLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "no command given"},
      {"make texts -o site", "unknown command 'make'"},
      {"build", "build needs the folder of the texts (INPUT_DIR)"},
      {"build texts", "build needs the output folder: -o OUTPUT_DIR"},
      {"build texts -o", "option -o needs a folder"},
      {"build texts -o site extra", "unexpected argument 'extra'"},
      {"build texts -o site --colour", "unknown option '--colour'"},
      {"build texts -o site -x", "unknown option '-x'"},
      {"build texts -o site --site", "option --site needs an address"},
      {"build texts -o site --quiet=yes", "option --quiet takes no value"},
      {"build texts -o site --help=me", "option --help takes no value"},
      {"build texts -o site -j 0", "option -j takes a whole number from 1 to 256, not '0'"},
      {"build texts -o site -j two", "option -j takes a whole number from 1 to 256, not 'two'"},
      {"build texts -o site --jobs=-1", "option --jobs takes a whole number from 1 to 256, not '-1'"},
      {"build texts -o site -j 2000", "option -j takes a whole number from 1 to 256, not '2000'"},
      {"build texts -o site -j", "option -j needs a number"},
      {"build texts -o site --memory-budget 3",
       "--memory-budget=3: give a whole number of MiB, or a whole number followed by K, M or G, "
       "of at least 4 MiB"},
      {"build texts -o site --memory-budget", "option --memory-budget needs a size"},
  };
  for (const auto& [line, error] : cases) {
    SCOPED_TRACE(line);
    const Command command = parse_command(words(line));
    EXPECT_EQ(command.kind, Command::usage_error);
    EXPECT_EQ(command.error, error);
  }
}

TEST(CommandLine, HelpNamesEveryOptionWithItsDefaultAndTheExitStatuses) {
  BuildSettings settings = testing::test_build_settings();
  // Set here so that the default in the help can be traced to the settings: 96 << 20 bytes must
  // come out as "96M".
  settings.memory_budget = std::size_t{96} << 20;
  const std::string help = help_text(settings);
  EXPECT_TRUE(help.starts_with(usage_text()));
  for (const char* part :
       {"-o, --output OUTPUT_DIR", "--site ADDRESS", "(default: none)", "--memory-budget SIZE",
        "$DOCBASE_MEMORY_BUDGET if set, else 96M", "-j, --jobs N", "$DOCBASE_JOBS if set", "-q, --quiet", "-f, --force",
        "-h, --help", "--version", "Examples:\n  docbase build notes -o site\n",
        "  0  the document base was built\n", "  1  the build was refused or failed",
        "  2  the command line was wrong\n", "www.example.com.exe"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Measures each line without its newline, in bytes. A line of exactly 80 still passes, so the
  // help fits a terminal of that width.
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
}

TEST(CommandLine, VersionNamesTheBuildSettings) {
  // The fields are filled by position, so this list depends on their order in BuildSettings. The
  // first value serves two lines of the version text: it appears as it stands for the site module,
  // and with .exe in place of .cpp for the classic program.
  BuildSettings settings{"https.mysite.org.cpp", "www.mysite.org/about",
                         "http://search.example/search?q=", std::size_t{64} << 20};
  const std::string version = version_text(settings);
  EXPECT_TRUE(version.starts_with("docbase ")) << version;
  for (const char* line :
       {"classic program:       https.mysite.org.exe\n", "site module name:      https.mysite.org.cpp\n",
        "maker's address:       www.mysite.org/about\n",
        "search engine address: http://search.example/search?q=\n",
        "memory budget:         64 MiB\n"}) {
    EXPECT_NE(version.find(line), std::string::npos) << line;
  }
}

// ---- refusals -----------------------------------------------------------

// A folder with texts in it, and room beside it.
struct Folders {
  // Makes the smallest input that a build accepts, one text. The folder "site" is deliberately not
  // made, so tests that name it as output start with a new one.
  Folders() {
    dir.write("texts/a.txt", "alpha\r\n");
    dir.make_dir("empty");
  }
  // Joins without tidying the path, so spellings such as "texts/../texts" or "." reach the code
  // under test unchanged and can be expected back in its messages.
  std::string at(const std::string& relative) const { return dir.path() + "/" + relative; }
  TempDir dir{false};
};

std::optional<std::string> refusal(const std::string& input, const std::string& output,
                                   bool force = false) {
  BuildOptions options;
  options.input = input;
  options.output = output;
  options.force = force;
  // The call needs somewhere to put the resolved paths, but these cases look at the message alone;
  // a test further down checks the paths.
  Placement placement;
  return build_refusal(options, &placement);
}

TEST(Refusals, EachNamesItsReasonInOneLine) {
  Folders f;
  f.dir.write("file", "x");
  f.dir.write("notexts/a.md", "x");
  // A text by the rule of names_text, yet the row for this folder still expects "holds no *.txt
  // file": a name with its ending in capitals is not enough for a build to start.
  f.dir.write("notexts/B.TXT", "x");
  f.dir.write("other/keep.jpg", "x");
  // These two files together are what lets a folder be replaced without --force. The folder
  // "other" has neither and needs the flag.
  f.dir.write("base/index.htm", "x");
  f.dir.write("base/files_list.htm", "x");
  // Points at a folder that would itself be accepted as output, so the refusal of "link" can come
  // from nothing but its being a link.
  fs::create_symlink(f.at("empty"), f.at("link"));
  const std::string t = f.at("texts");
  struct Case {
    std::string input, output;
    bool force;
    std::string want;  // empty: the build may go on
  };
  // The messages quote paths as given, while the comparisons must work on resolved ones: "texts/"
  // and "texts/../texts" are the same folder. Being inside must be judged by whole path
  // components, or "texts2" would seem to lie in "texts". Rows with force set and a message show
  // refusals that --force does not lift.
  const Case cases[] = {
      {f.at("missing"), f.at("site"), false, "input folder '" + f.at("missing") + "' does not exist"},
      {f.at("file"), f.at("site"), false, "input '" + f.at("file") + "' is not a folder"},
      {f.at("notexts"), f.at("site"), false, "input folder '" + f.at("notexts") + "' holds no *.txt file"},
      {t, t, false, "output '" + t + "' is the input folder"},
      {t + "/", f.at("texts/../texts"), false, "output '" + f.at("texts/../texts") + "' is the input folder"},
      {t, t + "/site", false, "output '" + t + "/site' lies inside the input folder '" + t + "'"},
      {t, f.at("."), true, "input folder '" + t + "' lies inside the output '" + f.at(".") +
                               "', which a build replaces"},
      {t, f.at("other"), false,
       "output folder '" + f.at("other") +
           "' is not empty and holds no document base (no index.htm and files_list.htm); give "
           "--force to replace it"},
      {t, f.at("file"), true, "output '" + f.at("file") + "' is not a folder"},
      {t, f.at("link"), true, "output '" + f.at("link") + "' is a link; give the folder itself"},
      {t, f.at("missing/site"), false,
       "the folder '" + f.at("missing") + "' that would hold the output does not exist"},
      {t, "/", true, "output '/' is the root folder"},
      {t, f.at(".docbase-build-abc123"), false,
       "output '" + f.at(".docbase-build-abc123") +
           "' has a name that docbase keeps for its working folders"},
      // What may go on: a new output, an empty one, a base of ours, another
      // folder with --force, a folder beside the texts whose name begins
      // like theirs.
      {t, f.at("site"), false, ""},
      {t, f.at("empty"), false, ""},
      {t, f.at("base/"), false, ""},
      {t, f.at("other"), true, ""},
      {t, f.at("texts2"), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input + " -o " + c.output);
    const auto got = refusal(c.input, c.output, c.force);
    // A permitted build returns nullopt, which becomes the empty string that the table uses for
    // it.
    EXPECT_EQ(got.value_or(""), c.want);
  }
}

// A link above the output is followed, whereas an output that is itself a link is refused. Here
// via/site/ becomes empty/site under the real temporary folder, and the trailing slash is dropped.
TEST(Refusals, TheOutputIsPlacedBesideItsRealParent) {
  Folders f;
  fs::create_symlink(f.at("empty"), f.at("via"));
  BuildOptions options;
  options.input = f.at("texts");
  options.output = f.at("via/site/");
  Placement placement;
  ASSERT_FALSE(build_refusal(options, &placement));
  // The temporary folder may itself be reached through a link, so the expected paths have to be
  // resolved as well.
  const std::string real = fs::canonical(f.dir.path()).string();
  EXPECT_EQ(placement.parent, real + "/empty");
  EXPECT_EQ(placement.output, real + "/empty/site");
  EXPECT_FALSE(placement.output_exists);
}

TEST(Refusals, TextNamesEndInTxtInAnyLetterCase) {
  // The ending alone is enough, so ".txt" counts. In the second list "txt" and the empty name are
  // shorter than the four-character ending, which a comparison from the end of the name must
  // withstand.
  for (const char* name : {"a.txt", "B.TXT", ".txt", "x.Txt"}) EXPECT_TRUE(names_text(name)) << name;
  for (const char* name : {"a.txt~", "txt", "a.tx", "a_txt", ""}) EXPECT_FALSE(names_text(name)) << name;
}

// ---- the private folders -----------------------------------------------------

TEST(PrivateFolders, OnlyTheLeftoversOfDeadBuildsAreRemoved) {
  TempDir dir(false);
  dir.write("outside.txt", "kept");
  std::string reason;
  // A dead build's folder, with a link that leads out of it.
  auto dead = LockedFolder::make(dir.path(), std::string(kPrivateFolderPrefix), &reason);
  ASSERT_NE(dead, nullptr) << reason;
  // Copied now because the next statement destroys the object. Giving up the hold is what turns
  // this folder into the leftover of a dead build.
  const std::string dead_path = dead->path();
  dead.reset();
  fs::create_directories(dead_path + "/txt_in/deep");
  fs::create_symlink(dir.path() + "/outside.txt", dead_path + "/txt_in/link.txt");
  // This link leads back to the folder that holds everything here. A removal that followed links
  // instead of deleting them would reach outside.txt and the live build's folder.
  fs::create_symlink(dir.path(), dead_path + "/txt_in/deep/up");
  // A live build's folder, a look-alike that is a link, and names that are
  // not the front door's.
  const auto live = LockedFolder::make(dir.path(), std::string(kPrivateFolderPrefix), &reason);
  ASSERT_NE(live, nullptr) << reason;
  // "linked" has the six characters a private name needs, so the name alone would let it through;
  // it must be spared for being a link. The other two look-alikes fail on length, with eight
  // characters and none.
  fs::create_symlink(dir.path() + "/mine", dir.path() + "/.docbase-build-linked");
  dir.make_dir("mine");
  dir.make_dir(".docbase-build-toolong1");
  dir.make_dir(".docbase-build-");

  EXPECT_EQ(remove_dead_private_folders(dir.path()), 1);
  EXPECT_FALSE(fs::exists(dead_path));
  EXPECT_TRUE(fs::exists(live->path()));
  EXPECT_EQ(dir.read("outside.txt"), "kept");
  std::vector<std::string> kept{".docbase-build-", ".docbase-build-linked",
                                ".docbase-build-toolong1",
                                fs::path(live->path()).filename().string(), "mine", "outside.txt"};
  // The live folder's last six characters are known only at run time, so sorting finds its place
  // in the list.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(dir.names(), kept);
}

TEST(PrivateFolders, AFolderTakenOverIsNotMadeAgain) {
  TempDir dir(false);
  std::string reason;
  const auto first = LockedFolder::make(dir.path(), "p-", &reason);
  ASSERT_NE(first, nullptr);
  // The first folder is still held by this very process, so the hold must also shut out a second
  // claim from within the same process.
  EXPECT_EQ(LockedFolder::take_over(first->path()), nullptr);
  const auto second = LockedFolder::make(dir.path(), "p-", &reason);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->path(), first->path());
}

// ---- progress -------------------------------------------------------------------

TEST(Progress, PercentPagesAndElapsedTime) {
  // Minutes are not padded below an hour: 75 seconds give 1:15. From an hour on they take two
  // digits, so 3662 seconds give 1:01:02.
  EXPECT_EQ(progress_text(1, 0, 5, 0), "docbase: 1%, 0/5 pages, 0:00");
  EXPECT_EQ(progress_text(60, 12, 40, 75), "docbase: 60%, 12/40 pages, 1:15");
  EXPECT_EQ(progress_text(100, 40, 40, 3600 + 62), "docbase: 100%, 40/40 pages, 1:01:02");
}

// ---- the whole command --------------------------------------------------------

struct Build {
  // Keeps a reference to the folders, so they must outlive this object; the tests declare them
  // first.
  explicit Build(const Folders& f) : folders(f) {
    options.input = f.at("texts");
    options.output = f.at("site");
  }
  int run(ProgressStyle style = ProgressStyle::lines) {
    // Clears the messages of an earlier run so that checks see one run at a time. The folders are
    // left alone, so a second run meets the base that the first one published.
    console.out.clear();
    console.err.clear();
    return run_build_command(options, testing::test_build_settings(), console, style, seconds);
  }
  std::map<std::string, std::string> site() const {
    std::map<std::string, std::string> files;
    for (const auto& name : folders.dir.names("site")) files[name] = folders.dir.read("site/" + name);
    return files;
  }
  const Folders& folders;
  BuildOptions options;
  FakeConsole console;
  // A clock that stands still makes every elapsed time 0:00, so progress lines can be compared
  // exactly.
  std::function<std::int64_t()> seconds = [] { return std::int64_t{0}; };
};

TEST(WholeCommand, ABuildReplacesTheOutputWholeAndLeavesNothingBeside) {
  Folders f;
  f.dir.write("texts/b b.txt", "beta words here\r\n");
  Build build(f);
  ASSERT_EQ(build.run(), 0) << build.console.err;
  EXPECT_EQ(build.console.out, "Home page: " + f.at("site") + "/index.htm\n");
  const auto first = build.site();
  EXPECT_TRUE(first.contains("index.htm") && first.contains("files_list.htm"));
  // One text makes two pages in these tests, as the "0/2 pages" further down shows, so the second
  // text accounts for page_03.htm. Its absence after the next build proves that the old base was
  // replaced and not merged into.
  EXPECT_TRUE(first.contains("page_03.htm"));

  // One text fewer: the page it had goes with the old base.
  fs::remove(f.at("texts/b b.txt"));
  ASSERT_EQ(build.run(), 0) << build.console.err;
  const auto second = build.site();
  EXPECT_FALSE(second.contains("page_03.htm"));
  // The full listing also shows that no private working folder stayed behind, and the two checks
  // after it show that the input was only read.
  EXPECT_EQ(f.dir.names(), (std::vector<std::string>{"empty", "site", "texts"}));
  EXPECT_EQ(f.dir.names("texts"), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(f.dir.read("texts/a.txt"), "alpha\r\n");
}

TEST(WholeCommand, ProgressInLinesOnALineOfItsOwnOrNotAtAll) {
  Folders f;
  Build build(f);
  ASSERT_EQ(build.run(ProgressStyle::lines), 0);
  EXPECT_TRUE(build.console.err.starts_with("docbase: 1%, 0/2 pages, 0:00\n")) << build.console.err;
  EXPECT_TRUE(build.console.err.ends_with("docbase: 100%, 2/2 pages, 0:00\n")) << build.console.err;
  EXPECT_EQ(build.console.err.find('\r'), std::string::npos);

  // Needs no --force although the output now exists, because the run before left a document base
  // there.
  ASSERT_EQ(build.run(ProgressStyle::terminal), 0);
  const std::string& err = build.console.err;
  // Each update returns to the start of the line and erases to its end, so a shorter text leaves
  // no tail of a longer one. The single newline comes after 100%, which keeps later output off the
  // progress line.
  EXPECT_TRUE(err.starts_with("\r\x1b[Kdocbase: 1%, 0/2 pages, 0:00\r\x1b[K")) << err;
  EXPECT_TRUE(err.ends_with("\r\x1b[Kdocbase: 100%, 2/2 pages, 0:00\n")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);

  ASSERT_EQ(build.run(ProgressStyle::none), 0);
  EXPECT_EQ(build.console.err, "");
}

TEST(WholeCommand, TextsThatGetNoPageAreNamedWhereTheUserKeepsThem) {
  Folders f;
  // The twin of a.txt when letter case is ignored. The test relies on a file system that keeps
  // both names apart.
  f.dir.write("texts/A.txt", "twin\r\n");
  f.dir.make_dir("texts/dir.txt");
  Build build(f);
  // Leaving texts out is no failure: the status is still 0.
  ASSERT_EQ(build.run(ProgressStyle::terminal), 0);
  const std::string texts = f.at("texts");
  // The notice must come before any progress, since the output starts with it even in the terminal
  // style. It names the user's folder and not the private one where the job works.
  EXPECT_TRUE(build.console.err.starts_with(texts + "/a.txt is left out: its name differs from "
                                   "A.txt only in letter case\n"))
      << build.console.err;
  EXPECT_NE(build.console.err.find(texts + "/dir.txt is left out: it is not a regular file\n"),
            std::string::npos)
      << build.console.err;
  EXPECT_EQ(f.dir.names("texts"), (std::vector<std::string>{"A.txt", "a.txt", "dir.txt"}));
}

TEST(WholeCommand, AStopThatTheRunShowsOnlyOnItsScreensIsNamed) {
  Folders f;
  // A text left out as the twin of one that the run does not count.
  f.dir.write("texts/A.TXT", "twin\r\n");
  Build build(f);
  // The input passes the refusals because a.txt is there, but a.txt is then left out in favour of
  // A.TXT, which the run does not count, so the run finds no text and stops. The style none
  // silences the progress, not these messages.
  EXPECT_EQ(build.run(ProgressStyle::none), 1);
  EXPECT_EQ(build.console.out, "");
  // Compares just the end, because the notice about the twin is written earlier. The reason
  // reaches this line from the lines kept by the job's console.
  EXPECT_TRUE(build.console.err.ends_with(
      "docbase: the run stopped: Subfolder txt_in is empty\n"
      "docbase: nothing was published; " + f.at("site") + " is as it was\n"))
      << build.console.err;
  // Neither an output nor a private folder remains after the failed run.
  EXPECT_EQ(f.dir.names(), (std::vector<std::string>{"empty", "texts"}));
}

TEST(WholeCommand, ARefusalWritesNothing) {
  Folders f;
  f.dir.write("site/keep.jpg", "picture");
  Build build(f);
  EXPECT_EQ(build.run(), 1);
  EXPECT_EQ(build.console.out, "");
  // Compared whole, so it also proves that no progress was written before the refusal.
  EXPECT_EQ(build.console.err,
            "docbase: output folder '" + f.at("site") +
                "' is not empty and holds no document base (no index.htm and files_list.htm); "
                "give --force to replace it\n");
  EXPECT_EQ(f.dir.names(), (std::vector<std::string>{"empty", "site", "texts"}));
  EXPECT_EQ(f.dir.names("site"), std::vector<std::string>{"keep.jpg"});
}

}  // namespace
}  // namespace docbase
