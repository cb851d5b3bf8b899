/*
 * Runs the console against real descriptors, since its behaviour depends on whether standard input
 * is a terminal. With pipes in place of input and output, one stream is taken partly as keys and
 * partly as lines, then the output is compared byte for byte. For the terminal case a forked child
 * polls a pseudo-terminal and reports over a pipe, while the parent types, inspects the terminal
 * mode and ends the child with a signal.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/posix_env.h"

namespace docbase {
namespace {

// Puts a pipe in place of a standard descriptor for one test.
class PipedDescriptor {
 public:
  // The flush comes before the descriptor is replaced, so text already buffered by stdio goes to
  // the real output and not into the pipe.
  explicit PipedDescriptor(int fd) : fd_(fd), saved_((std::fflush(nullptr), ::dup(fd))) {
    int ends[2];
    if (::pipe(ends) != 0) std::abort();
    if (fd == STDIN_FILENO) {
      ::dup2(ends[0], fd);
      ::close(ends[0]);
      other_end_ = ends[1];
    } else {
      ::dup2(ends[1], fd);
      ::close(ends[1]);
      other_end_ = ends[0];
      ::fcntl(other_end_, F_SETFL, O_NONBLOCK);
    }
  }
  ~PipedDescriptor() {
    if (other_end_ >= 0) ::close(other_end_);
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  void feed(const std::string& bytes) const {
    ASSERT_EQ(::write(other_end_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  void close_other_end() {
    ::close(other_end_);
    // The destructor tests for -1, so the descriptor is not closed twice; by then its number could
    // belong to another file.
    other_end_ = -1;
  }
  // The read end does not block, so the loop stops once the pipe is empty although its write end
  // is still open.
  std::string drain() const {
    std::string out;
    char buf[256];
    ssize_t got;
    while ((got = ::read(other_end_, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(got));
    return out;
  }

 private:
  int fd_;
  int saved_;
  int other_end_ = -1;
};

TEST(PosixConsole, PipedInputMixesKeysAndLinesWithoutLosingBytes) {
  PipedDescriptor input(STDIN_FILENO);
  PipedDescriptor output(STDOUT_FILENO);
  // Made after the pipes are in place, because the constructor asks once whether the descriptors
  // are terminals.
  auto console = make_posix_console();
  EXPECT_FALSE(console->input_is_terminal());
  EXPECT_EQ(console->width(), 80);

  // Nothing there yet: a poll does not wait.
  EXPECT_EQ(console->poll_key().kind, KeyPoll::none);

  input.feed("1\x1b[Awww.example.org\r\nlast");
  input.close_other_end();
  const KeyPoll first = console->poll_key();
  EXPECT_EQ(first.kind, KeyPoll::pressed);
  EXPECT_EQ(first.key, "1");
  // Off a terminal every byte is a key of its own.
  EXPECT_EQ(console->poll_key().key, "\x1b");
  EXPECT_EQ(console->poll_key().key, "[");
  EXPECT_EQ(console->poll_key().key, "A");
  // Four polls took "1", ESC, "[" and "A", so the line starts at the first "w" in the same buffer;
  // its carriage return is dropped with the newline.
  EXPECT_EQ(console->read_line(), std::optional<std::string>("www.example.org"));
  EXPECT_EQ(console->read_line(), std::optional<std::string>("last"));
  EXPECT_EQ(console->read_line(), std::nullopt);
  EXPECT_EQ(console->poll_key().kind, KeyPoll::end_of_input);

  console->write("bytes \xC3\xA4\r\n");
  console->clear();  // nothing off a terminal
  // The three newlines come from the three read_line calls, including the one that found the end
  // of input.
  EXPECT_EQ(output.drain(), "\n\n\nbytes \xC3\xA4\r\n");
}

bool is_canonical_with_echo(int fd) {
  struct termios mode {};
  if (::tcgetattr(fd, &mode) != 0) return false;
  return (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
}

// A child polls the keyboard on a pseudo-terminal and is ended by a signal:
// the terminal must be back in its own mode afterwards.
TEST(PosixConsole, TerminalPollingIsRawAndRestoredOnSignal) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // The parent keeps this side open so that it can read the mode after the child has ended.
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  ASSERT_TRUE(is_canonical_with_echo(slave));
  int report[2];
  ASSERT_EQ(::pipe(report), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(slave, STDIN_FILENO);
    ::close(report[0]);
    auto console = make_posix_console();
    console->poll_key();  // enters raw mode
    // Sent after the first poll, so the parent cannot check the mode before it has changed.
    if (::write(report[1], "r", 1) != 1) ::_exit(2);
    while (true) {
      const KeyPoll key = console->poll_key();
      if (key.kind == KeyPoll::pressed) {
        const std::string line = key.key + "\n";
        if (::write(report[1], line.data(), line.size()) < 0) ::_exit(2);
      }
      console->pause();
    }
  }
  ::close(report[1]);
  auto read_report = [&](std::size_t n) {
    std::string got;
    char c;
    while (got.size() < n && ::read(report[0], &c, 1) == 1) got += c;
    return got;
  };
  EXPECT_EQ(read_report(1), "r");
  EXPECT_FALSE(is_canonical_with_echo(slave));

  // An arrow key is one key; the digit after it is another.
  ASSERT_EQ(::write(master, "\x1b[A", 3), 3);
  // Three bytes and one newline mean a single key; split into three keys, the report would have a
  // newline after each byte.
  EXPECT_EQ(read_report(4), "\x1b[A\n");
  ASSERT_EQ(::write(master, "2", 1), 1);
  EXPECT_EQ(read_report(2), "2\n");

  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The handler raises the signal again after restoring the mode, so the child still counts as
  // killed by SIGTERM.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(is_canonical_with_echo(slave));
  ::close(report[0]);
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace docbase
