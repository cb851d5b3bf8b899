#include "run/prompts.h"

#include <string>

#include "run/file_names.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

bool unattended_marker_present(RunContext& ctx) {
  ctx.shell.cd(Redirect::to(names::kKeySelect));
  TextReader reader(ctx.fs, names::kKeySelect);
  while (!reader.at_end()) {
    std::string line = lower(reader.read_line());
    if (contains(line, "batch_runfold") && contains(line, "auto_mode_")) return true;
  }
  return false;
}

void confirmation_prompt(RunContext& ctx, std::string_view first_line,
                         std::string_view second_line) {
  ctx.screen.line(first_line);
  ctx.screen.line(second_line);
  if (!ctx.dialogue) return;
  Console& console = ctx.env.console;
  // On a terminal a cycle polls the key first and then asks the marker. Other
  // input is a script: in a marked directory it must stay untouched for the
  // destination prompt and the final stop, so the marker is asked first.
  const bool terminal = console.input_is_terminal();
  for (;;) {
    if (!terminal && unattended_marker_present(ctx)) return;
    KeyPoll poll = console.poll_key();
    if (terminal && unattended_marker_present(ctx)) return;
    if (poll.kind == KeyPoll::pressed) {
      if (poll.key == "1") return;
      if (poll.key == "2") throw ProgramExit{0};
    } else if (poll.kind == KeyPoll::end_of_input) {
      // No key can come any more: the prompt ends as a failure.
      throw ProgramExit{1};
    }
    console.pause();
  }
}

void stop_prompt(RunContext& ctx) {
  ctx.screen.line("<1> = continue and end");
  if (!ctx.dialogue) throw ProgramExit{1};
  Console& console = ctx.env.console;
  for (;;) {
    KeyPoll poll = console.poll_key();
    if (poll.kind == KeyPoll::end_of_input) throw ProgramExit{1};
    if (poll.kind == KeyPoll::pressed && poll.key == "1") throw ProgramExit{1};
    console.pause();
  }
}

void any_key_stop(RunContext& ctx, int exit_status) {
  ctx.screen.line("<...> any key to continue and end");
  if (!ctx.dialogue) throw ProgramExit{exit_status};
  Console& console = ctx.env.console;
  for (;;) {
    KeyPoll poll = console.poll_key();
    if (poll.kind != KeyPoll::none) throw ProgramExit{exit_status};
    console.pause();
  }
}

}  // namespace docbase
