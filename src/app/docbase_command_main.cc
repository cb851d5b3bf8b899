// docbase: the command-line front door (see app/build_command.h).
#include <chrono>
#include <string>
#include <vector>

#include "app/build_command.h"
#include "app/entry.h"
#include "platform/host_folders.h"
#include "platform/posix_env.h"
#include "run/budget_setting.h"

// Help, version and usage errors return straight from the switch; a build goes on to the
// environment, the progress style and the run. The exit status is 2 for a command line that cannot
// be used, 1 for a refused environment value or an exception caught here, and otherwise what
// run_build_command returns.
int main(int argc, char** argv) {
  using namespace docbase;
  // Before anything is opened: a file of the run must never take the place
  // of a closed standard descriptor.
  open_closed_standard_descriptors();
  const auto started = std::chrono::steady_clock::now();
  auto console = make_posix_console();
  // Skips the program's own name: an argc of 3 gives two arguments. With argc 0 both ends are
  // argv, so the list is empty instead of starting past its end.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  BuildSettings settings = default_build_settings();
  int status = 1;
  try {
    Command command = parse_command(args);
    // Decided before the environment is read, so a bad variable cannot keep help or version from
    // printing; both texts therefore get the build's default settings.
    switch (command.kind) {
      case Command::help:
        console->write(help_text(settings));
        return 0;
      case Command::version:
        console->write(version_text(settings));
        return 0;
      case Command::usage_error:
        console->write_error("docbase: " + command.error + "\n" + usage_text() +
                             "Try 'docbase --help' for more information.\n");
        return 2;
      case Command::build:
        break;
    }
    // The environment serves as for the classic program; the command
    // line's own options override it.
    if (const auto refusal = apply_environment(settings, kMemoryBudgetFloor)) {
      console->write_error("docbase: " + *refusal + "\n");
      return 1;
    }
    // Quiet wins even on a terminal; without it, standard error decides between the two visible
    // styles.
    const ProgressStyle style = command.options.quiet ? ProgressStyle::none
                                : standard_error_is_terminal() ? ProgressStyle::terminal
                                                               : ProgressStyle::lines;
    // Holds its own copy of the start time. The steady clock keeps a change of the system time out
    // of the count, and the cast drops fractions: 2.9 seconds gives 2.
    const std::function<std::int64_t()> seconds = [started] {
      return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::steady_clock::now() - started)
                                           .count());
    };
    status = run_build_command(command.options, settings, *console, style, seconds);
  } catch (const std::exception& error) {
    console->write_error(std::string("docbase: internal failure: ") + error.what() + "\n");
    status = 1;
  } catch (...) {
    console->write_error("docbase: internal failure\n");
    status = 1;
  }
  console.reset();
  return status;
}
