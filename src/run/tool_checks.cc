// Tries the command interpreter and the find, findstr and sort tools once
// each, with commands whose output is known, before any input is touched.
#include <string>

#include "platform/held_file_system.h"
#include "run/dialogue.h"
#include "run/file_names.h"
#include "run/prompts.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

namespace {

// Lines that hold more than blanks; a missing file counts 0.
int counted_lines(RunContext& ctx, std::string_view path) {
  TextReader reader(ctx.fs, path);
  int count = 0;
  while (!reader.at_end()) {
    if (!trim_left(reader.read_line()).empty()) ++count;
  }
  return count;
}

[[noreturn]] void tool_check_failed(RunContext& ctx, std::string_view first,
                                    std::string_view second) {
  ctx.screen.rule(21);
  ctx.screen.line(first);
  ctx.screen.line(second);
  stop_prompt(ctx);
}

constexpr std::string_view kPathAdvice =
    "The system path to the program is most likely to be configured.";

// dir > out_null.txt
// cmd /c for %i in (check_*.txt) do del /q %i >> out_null.txt
// cmd /c dir > check_01.txt
void list_working_directory_afresh(RunContext& ctx) {
  ctx.shell.dir("", Redirect::to(names::kToolNull));
  ctx.shell.for_each_del(names::kToolCheckFiles, Redirect::append_to(names::kToolNull));
  ctx.shell.dir("", Redirect::to(names::kToolListing));
}

// Shows nothing; its input has ended, so a stop prompt ends at once.
class QuietConsole : public Console {
 public:
  void write(std::string_view) override {}
  void write_error(std::string_view) override {}
  void clear() override {}
  int width() override { return 80; }
  KeyPoll poll_key() override { return KeyPoll{KeyPoll::end_of_input, {}}; }
  void pause() override {}
  std::optional<std::string> read_line() override { return std::nullopt; }
  bool input_is_terminal() override { return false; }
};

}  // namespace

bool tool_checks_can_pass(FileSystem& fs, Clock& clock, const BuildSettings& settings) {
  HeldFileSystem scratch(fs);  // never committed
  QuietConsole quiet;
  Env env{scratch, quiet, clock};
  RunContext ctx(env, settings);
  try {
    check_required_tools(ctx);
    return true;
  } catch (const ProgramExit&) {
    return false;
  } catch (const WriteFailure&) {
    return false;
  }
}

void check_required_tools(RunContext& ctx) {
  Screen& screen = ctx.screen;
  screen.rule(27);
  screen.line("Checking the accessibility of some urgently needed programs:");
  screen.line("cmd.exe, find.exe, findstr.exe, sort.exe");

  screen.line("cmd");
  ctx.shell.dir(names::kNoExtension, Redirect::to(names::kToolListing));  // cmd /c dir *. > check_01.txt
  if (counted_lines(ctx, names::kToolListing) < 1) {
    tool_check_failed(ctx, "Checking for cmd.exe!", kPathAdvice);
  }

  // Both searches find ".exe" only because the program lies in the working
  // directory.
  screen.line("find");
  list_working_directory_afresh(ctx);
  // cmd /c find /i ".exe" check_01.txt >  check_02.txt
  ctx.shell.find_ignore_case(".exe", names::kToolListing, Redirect::to(names::kToolMatches));
  if (counted_lines(ctx, names::kToolMatches) < 2) {
    tool_check_failed(ctx, "Checking for find.exe!", kPathAdvice);
  }

  screen.line("findstr");
  list_working_directory_afresh(ctx);
  // cmd /c findstr /i ".exe" check_01.txt > check_02.txt
  ctx.shell.findstr(".exe", names::kToolListing, true, Redirect::to(names::kToolMatches));
  if (counted_lines(ctx, names::kToolMatches) < 1) {
    tool_check_failed(ctx, "Checking for findstr.exe!", kPathAdvice);
  }

  screen.line("sort");
  ctx.shell.dir("", Redirect::to(names::kToolListing));    // dir > check_01.txt
  ctx.shell.del(names::kToolCheckFiles);                    // del /q check_*.txt
  ctx.shell.dir(names::kNoExtension, Redirect::to(names::kToolListing));  // dir *. > check_01.txt
  ctx.shell.sort(names::kToolListing, names::kToolMatches);     // sort check_01.txt /o check_02.txt
  if (counted_lines(ctx, names::kToolMatches) < 2) {
    tool_check_failed(ctx, "Checking for sort.exe",
                      "It is probably necessary to set the system path to the program.");
  }
}

}  // namespace docbase
