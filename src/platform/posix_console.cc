// The console on standard input and output.
//
// Keys are polled without waiting. On a terminal, polling switches standard
// input to non-canonical mode without echo; the saved mode comes back when
// a line is read, when the console goes away, at exit, and on every signal
// that ends the program. Input is read through one buffer of our own, so
// that polled keys and read lines never lose bytes between them.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix_env.h"

namespace docbase {

namespace {

// The terminal mode to restore, reachable from signal handlers.
struct termios g_saved_mode {};
volatile sig_atomic_t g_raw_active = 0;

void restore_terminal() {
  if (g_raw_active) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
    g_raw_active = 0;
  }
}

extern "C" void restore_and_reraise(int signal_number) {
  // Only async-signal-safe calls here. The handler was installed with
  // SA_RESETHAND | SA_NODEFER, so the raise takes the default action.
  if (g_raw_active) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  g_raw_active = 0;
  ::raise(signal_number);
}

void install_restore_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restore_terminal);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGSEGV,
                            SIGBUS, SIGFPE, SIGILL}) {
    struct sigaction old_action {};
    if (::sigaction(signal_number, nullptr, &old_action) != 0) continue;
    // A signal the program was told to ignore stays ignored; one with a
    // handler of its own keeps it.
    if (old_action.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(signal_number, &action, nullptr);
  }
}

void write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t put = ::write(fd, p, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // a console that cannot take output loses it
    p += put;
    left -= static_cast<std::size_t>(put);
  }
}

class PosixConsole : public Console {
 public:
  PosixConsole()
      : input_terminal_(::isatty(STDIN_FILENO) == 1),
        output_terminal_(::isatty(STDOUT_FILENO) == 1) {}
  ~PosixConsole() override { restore_terminal(); }

  void write(std::string_view bytes) override { write_all(STDOUT_FILENO, bytes); }
  void write_error(std::string_view bytes) override { write_all(STDERR_FILENO, bytes); }

  void clear() override {
    if (output_terminal_) write("\x1b[H\x1b[2J");
  }

  int width() override {
    if (output_terminal_) {
      struct winsize size {};
      if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    }
    return 80;
  }

  KeyPoll poll_key() override {
    if (input_terminal_) enter_raw_mode();
    if (!available()) return KeyPoll{at_end_ ? KeyPoll::end_of_input : KeyPoll::none, {}};
    std::string key(1, take());
    if (input_terminal_ && key[0] == '\x1b') add_escape_sequence(&key);
    return KeyPoll{KeyPoll::pressed, key};
  }

  void pause() override {
    struct timespec delay {0, 30 * 1000 * 1000};
    ::nanosleep(&delay, nullptr);
  }

  std::optional<std::string> read_line() override {
    // Lines are typed in the terminal's own mode, with echo.
    restore_terminal();
    std::string line;
    bool any = false, ended = false;
    while (!ended) {
      if (pos_ == buffer_.size() && !fill()) break;
      any = true;
      const std::size_t end = buffer_.find('\n', pos_);
      const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
      line.append(buffer_, pos_, stop - pos_);
      pos_ = end == std::string::npos ? stop : end + 1;
      ended = end != std::string::npos;
    }
    // Off a terminal nothing echoes the line end; move the console on.
    if (!input_terminal_) write("\n");
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  bool input_is_terminal() override { return input_terminal_; }

 private:
  void enter_raw_mode() {
    if (g_raw_active) return;
    struct termios mode {};
    if (::tcgetattr(STDIN_FILENO, &mode) != 0) return;
    install_restore_handlers();
    g_saved_mode = mode;
    g_raw_active = 1;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    // TCSANOW keeps keys typed ahead.
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) g_raw_active = 0;
  }

  // True when a byte can be taken without waiting.
  bool available() {
    if (pos_ < buffer_.size()) return true;
    if (at_end_) return false;
    struct pollfd watch {STDIN_FILENO, POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&watch, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
      at_end_ = true;
      return false;
    }
    if (ready == 0) return false;
    return fill();
  }

  // Reads what standard input has (waiting for it); false at its end.
  bool fill() {
    if (at_end_) return false;
    if (pos_ == buffer_.size()) {
      buffer_.clear();
      pos_ = 0;
    }
    char chunk[4096];
    ssize_t got;
    do {
      got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      at_end_ = true;
      return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  char take() { return buffer_[pos_++]; }

  // An arrow or function key arrives as ESC and a few bytes at once; it is
  // taken whole so that it cannot answer a prompt.
  void add_escape_sequence(std::string* key) {
    if (!available()) return;
    const char introducer = take();
    *key += introducer;
    if (introducer == '[') {
      while (available()) {
        const char b = take();
        *key += b;
        if (b >= 0x40 && b <= 0x7E) break;  // the final byte
      }
    } else if (introducer == 'O') {
      if (available()) *key += take();
    }
  }

  const bool input_terminal_;
  const bool output_terminal_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool at_end_ = false;
};

}  // namespace

std::unique_ptr<Console> make_posix_console() { return std::make_unique<PosixConsole>(); }

}  // namespace docbase
