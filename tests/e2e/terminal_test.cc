// The dialogue at a real terminal: the program runs on a pseudo-terminal of
// the test's own, in a directory without the unattended marker, and the test
// types at it as a person would.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "run/context.h"
#include "run/dialogue.h"

namespace docbase {
namespace {

using e2e::RunDirectory;

// A generous bound on every wait, so that a program that hangs fails the
// test instead of stopping the suite.
constexpr auto kPatience = std::chrono::seconds(60);

// The program started on the slave side of a pseudo-terminal, which is its
// controlling terminal and its standard input, output and error. The test
// keeps the slave open as well, so that it can read the terminal's mode at
// any time, also after the program has ended.
class TerminalRun {
 public:
  explicit TerminalRun(const RunDirectory& run)
      : TerminalRun(run.path(), run.path() + "/" + e2e::program_file_name(),
                    {"./" + e2e::program_file_name()}) {}

  // Any program, started in dir with the given argv.
  TerminalRun(const std::string& dir, const std::string& exec_path, std::vector<std::string> args) {
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("openpty failed");
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slave_name_ = ::ttyname(slave_);
    if (::tcgetattr(slave_, &start_mode_) != 0) throw std::runtime_error("tcgetattr failed");

    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // A session of its own with the slave as controlling terminal.
      if (::login_tty(::dup(slave_)) != 0) ::_exit(126);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execv(exec_path.c_str(), argv.data());
      ::_exit(127);
    }
  }

  ~TerminalRun() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }

  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  const termios& start_mode() const { return start_mode_; }
  const std::string& slave_name() const { return slave_name_; }

  // Everything the terminal showed so far, its "\r\n" line ends made "\n".
  std::string screen() {
    drain();
    std::string text;
    for (std::size_t i = 0; i < raw_.size(); ++i) {
      if (raw_[i] == '\r' && i + 1 < raw_.size() && raw_[i + 1] == '\n') continue;
      text += raw_[i];
    }
    return text;
  }

  void type(const std::string& keys) {
    std::size_t done = 0;
    while (done < keys.size()) {
      const ssize_t put = ::write(master_, keys.data() + done, keys.size() - done);
      if (put > 0) {
        done += static_cast<std::size_t>(put);
      } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
        throw std::runtime_error("writing to the terminal failed");
      }
    }
  }

  // Waits until the screen shows text beyond what earlier waits found;
  // false when it never does.
  bool wait_for_text(const std::string& text) {
    return wait_until([&] {
      const std::string shown = screen();
      const std::size_t at = shown.find(text, found_up_to_);
      if (at == std::string::npos) return false;
      found_up_to_ = at + text.size();
      return true;
    });
  }

  // Waits until the program has put the terminal into key-by-key mode
  // (raw) or back into line mode with echo (!raw).
  bool wait_for_mode(bool raw) {
    return wait_until([&] {
      const termios now = mode();
      const bool line_mode = (now.c_lflag & ICANON) && (now.c_lflag & ECHO);
      const bool key_mode = !(now.c_lflag & ICANON) && !(now.c_lflag & ECHO);
      return raw ? key_mode : line_mode;
    });
  }

  // The program's exit status, or 128 + the signal that ended it; -1 when
  // it did not end.
  int wait_for_exit() {
    int status = 0;
    const bool ended = wait_until([&] {
      const pid_t got = ::waitpid(pid_, &status, WNOHANG);
      return got == pid_;
    });
    if (!ended) return -1;
    ended_ = true;
    drain();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }

  termios mode() const {
    termios now {};
    ::tcgetattr(slave_, &now);
    return now;
  }

 private:
  template <typename Done>
  bool wait_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Takes what the program wrote, so that it never blocks on a full
  // terminal.
  void drain() {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      raw_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  termios start_mode_ {};
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string raw_;
  std::size_t found_up_to_ = 0;
};

// The words `stty -a` prints for the terminal's mode.
std::vector<std::string> stty_words(const std::string& device) {
  std::vector<std::string> words;
  FILE* pipe = ::popen(("stty -a -F " + device + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return words;
  std::string out;
  char buffer[1024];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  ::pclose(pipe);
  std::istringstream in(out);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool has_word(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The terminal is in the mode it had before the program started: line
// mode, echo, and every other flag as it was.
void expect_terminal_restored(TerminalRun& term) {
  const termios now = term.mode();
  const termios& before = term.start_mode();
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
  EXPECT_EQ(now.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(now.c_cc[VTIME], before.c_cc[VTIME]);
  const std::vector<std::string> words = stty_words(term.slave_name());
  EXPECT_TRUE(has_word(words, "icanon")) << ::testing::PrintToString(words);
  EXPECT_TRUE(has_word(words, "echo")) << ::testing::PrintToString(words);
}

const std::string kTermsMenu = "Do you accept the terms of use?\n\n<1> yes, continue\n<2> no, end\n";
const std::string kFontMenu =
    "Selected settings work when the program is restarted.\n" + std::string(28, '-') +
    "\n\n<1> continue\n<2> end\n";
const std::string kInstallMenu =
    "The TXT file names must not contain spaces or special characters (ASCII only).\n" +
    std::string(28, '-') + "\n\n<1> continue\n<2> end\n";
const std::string kFilesMenu = "number of files = 1\n\n<1> continue\n<2> end\n";
const std::string kDestinationPrompt =
    "web address for destination search (example: www.example.org) = ? ";
const std::string kAnyKey = "<...> any key to continue and end\n";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = derive_program_name(default_build_settings().module_name);
    if (derive_target_site(name).empty()) {
      GTEST_SKIP() << "built with a module name that serves no web site";
    }
    run_.install_program();
    run_.add_input("harbour.txt", "The harbour wakes before the lighthouse keeper.\n");
  }

  // Starts the program and waits at the terms-of-use prompt, keys taken
  // one by one.
  void start_at_terms_prompt() {
    term_ = std::make_unique<TerminalRun>(run_);
    const termios& before = term_->start_mode();
    ASSERT_TRUE((before.c_lflag & ICANON) && (before.c_lflag & ECHO));
    ASSERT_TRUE(term_->wait_for_text(kTermsMenu)) << term_->screen();
    ASSERT_TRUE(term_->wait_for_mode(true)) << term_->screen();
  }

  RunDirectory run_{false};
  std::unique_ptr<TerminalRun> term_;
};

TEST_F(Terminal, KeysThatAnswerNothingChangeNothingAndTwoEndsWithSuccess) {
  ASSERT_NO_FATAL_FAILURE(start_at_terms_prompt());
  const std::string shown = term_->screen();
  // Arrows, a digit that is no answer, a letter, Enter, a blank.
  for (const std::string key : {"\x1b[A", "\x1b[D", "\x1bOB", "3", "x", "\r", " "}) {
    term_->type(key);
  }
  term_->type("2");
  EXPECT_EQ(term_->wait_for_exit(), 0) << term_->screen();
  // Nothing was echoed or printed again, and no later screen came.
  EXPECT_EQ(term_->screen(), shown);
  EXPECT_EQ(count(shown, "<1> yes, continue"), 1u);
  EXPECT_FALSE(run_.exists("htm_in"));
  expect_terminal_restored(*term_);
}

TEST_F(Terminal, CtrlCEndsTheRunAtAPrompt) {
  ASSERT_NO_FATAL_FAILURE(start_at_terms_prompt());
  term_->type("1");
  ASSERT_TRUE(term_->wait_for_text(kFontMenu)) << term_->screen();
  const std::string shown = term_->screen();
  term_->type("\x03");
  EXPECT_EQ(term_->wait_for_exit(), 128 + SIGINT) << term_->screen();
  EXPECT_EQ(term_->screen(), shown);
  expect_terminal_restored(*term_);
}

TEST_F(Terminal, WholeRunTypedAtTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(start_at_terms_prompt());
  // "1" goes on, screen by screen, each menu printed once.
  term_->type("1");
  ASSERT_TRUE(term_->wait_for_text(kFontMenu)) << term_->screen();
  term_->type("x1");
  ASSERT_TRUE(term_->wait_for_text(kInstallMenu)) << term_->screen();
  term_->type("\x1b[C1");
  ASSERT_TRUE(term_->wait_for_text(kFilesMenu)) << term_->screen();
  term_->type("1");

  // The address is typed in line mode: echoed as typed, corrected with
  // backspace, taken on Enter.
  ASSERT_TRUE(term_->wait_for_text(kDestinationPrompt)) << term_->screen();
  ASSERT_TRUE(term_->wait_for_mode(false)) << term_->screen();
  term_->type("www.dest.exampel");
  ASSERT_TRUE(term_->wait_for_text("www.dest.exampel")) << term_->screen();
  term_->type("\x7f\x7f");
  ASSERT_TRUE(term_->wait_for_text("\b \b\b \b")) << term_->screen();
  term_->type("le\r");
  ASSERT_TRUE(term_->wait_for_text("le\n")) << term_->screen();

  // The results screen waits for a key; an arrow key is one.
  ASSERT_TRUE(term_->wait_for_text("processed 100%\n")) << term_->screen();
  ASSERT_TRUE(term_->wait_for_text(kAnyKey)) << term_->screen();
  ASSERT_TRUE(term_->wait_for_mode(true)) << term_->screen();
  term_->type("\x1b[B");
  EXPECT_EQ(term_->wait_for_exit(), 0) << term_->screen();
  expect_terminal_restored(*term_);

  const std::string shown = term_->screen();
  // Each menu was printed once, whatever keys came before its answer.
  EXPECT_EQ(count(shown, "<1> yes, continue\n<2> no, end\n"), 1u);
  EXPECT_EQ(count(shown, "<1> continue\n<2> end\n"), 3u);
  for (const std::string& screen : {kTermsMenu, kFontMenu, kInstallMenu, kFilesMenu}) {
    EXPECT_EQ(count(shown, screen), 1u) << screen;
  }
  EXPECT_NE(shown.find(kDestinationPrompt + "www.dest.exampel\b \b\b \ble\n"), std::string::npos)
      << shown;
  EXPECT_TRUE(shown.ends_with(kAnyKey)) << shown;
  // The line taken is the corrected one.
  const std::string search_page = run_.read("htm_out/s_1.htm");
  EXPECT_NE(search_page.find(" site:www.dest.example\"> www.dest.example</a>"), std::string::npos);
  EXPECT_EQ(search_page.find("exampel"), std::string::npos);
}

// The front door at a terminal: its progress is one line that rewrites
// itself, and --quiet leaves standard error empty on a clean build.
TEST(FrontDoorAtATerminal, ProgressRewritesOneLine) {
  testing::TempDir root(false);
  for (const auto& [name, text] : e2e::sample_texts()) root.write("texts/" + name, text);
  TerminalRun term(root.path(), e2e::installed().docbase,
                   {"docbase", "build", "texts", "-o", "site"});
  ASSERT_EQ(term.wait_for_exit(), 0) << term.screen();
  const std::string shown = term.screen();
  // Every state of the line starts at its beginning and clears it; the line
  // ends once, after 100%, and the home page follows.
  EXPECT_TRUE(shown.starts_with("\r\x1b[Kdocbase: 1%, 0/7 pages, 0:")) << shown;
  EXPECT_NE(shown.find("\r\x1b[Kdocbase: 50%, 3/7 pages, 0:"), std::string::npos) << shown;
  const std::string home = "\nHome page: site/index.htm\n";
  ASSERT_TRUE(shown.ends_with(home)) << shown;
  const std::size_t last = shown.rfind("\r\x1b[K");
  EXPECT_EQ(shown.substr(last, 30), "\r\x1b[Kdocbase: 100%, 7/7 pages, ") << shown;
  EXPECT_EQ(shown.find('\n'), shown.size() - home.size()) << shown;
  EXPECT_EQ(count(shown, "\r\x1b[K"), count(shown, "docbase: ")) << shown;
  EXPECT_TRUE(root.exists("site/index.htm"));
}

TEST(FrontDoorAtATerminal, QuietPrintsOnlyTheHomePage) {
  testing::TempDir root(false);
  for (const auto& [name, text] : e2e::sample_texts()) root.write("texts/" + name, text);
  TerminalRun term(root.path(), e2e::installed().docbase,
                   {"docbase", "build", "texts", "-o", "site", "--quiet"});
  ASSERT_EQ(term.wait_for_exit(), 0) << term.screen();
  EXPECT_EQ(term.screen(), "Home page: site/index.htm\n");
}

}  // namespace
}  // namespace docbase
