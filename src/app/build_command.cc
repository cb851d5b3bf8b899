/*
 * Turns the command line into a Command, words the help and version texts, and carries out a
 * build. A build goes through fixed stages: build_refusal checks the folders and fills in a
 * Placement, a locked private folder is made in the output's parent, the texts are staged there,
 * run_build_job works on them, and the finished base is moved to the output's place. Each stage
 * relies on the one before it, above all on the resolved paths in the Placement. The output is
 * touched only by that last move, so a failure at an earlier stage ends with status 1 and the old
 * output still there.
 */
#include "app/build_command.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "app/build_command_run.h"
#include "platform/host_folders.h"
#include "run/budget_setting.h"
#include "run/jobs_setting.h"
#include "run/dialogue.h"
#include "run/file_names.h"
#include "run/strings.h"

#ifndef DOCBASE_VERSION
// A fallback that lets the code compile when the build defines no version.
#define DOCBASE_VERSION "0.0.0"
#endif

namespace docbase {

namespace {

// A path without the slashes at its end ("/" stays).
std::string without_end_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // By now "a//" is "a" and "///" is "/". An empty path stays empty, as the size is tested before
  // back() is called.
  return path;
}

// Works on the text alone: "site" gives ".", "/srv" gives "/" and "/srv/www" gives "/srv". End
// slashes must be gone already, since "a/" would give "a".
std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// As with parent_of, end slashes must be gone: "/srv/www" gives "www", but "/srv/www/" would give
// an empty name.
std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True only for a path strictly below the folder; equal paths give false and are tested
// separately. The byte after the prefix must be a slash, so "/a/bc" does not lie inside "/a/b".
// The root already ends in its slash, hence its own case. Both paths must be resolved, since only
// their text is compared.
bool lies_inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.starts_with(folder) &&
         (folder == "/" || path[folder.size()] == '/');
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

// ---- the command line ----------------------------------------------------

Command parse_command(const std::vector<std::string>& args) {
  Command command;
  // Returns a copy of the command with the options read so far still in it; only kind tells the
  // caller not to use them.
  const auto fail = [&command](std::string error) {
    command.kind = Command::usage_error;
    command.error = std::move(error);
    return command;
  };
  std::vector<std::string> operands;
  bool options_end = false;
  bool output_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is an operand, and so is everything after "--". An empty argument lands here too
    // and is refused after the loop if it stands for the command or the input folder.
    if (options_end || arg == "-" || !arg.starts_with("-")) {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // The option's name and, for one that takes a value, its value: after
    // "=" in a long option, glued to a short one, or the next argument.
    std::string name = arg;
    // Being optional, it tells "--site=" (a value, though empty) from "--site" (no value yet, so
    // the next argument is taken).
    std::optional<std::string> glued;
    if (arg.starts_with("--")) {
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        glued = arg.substr(eq + 1);
      }
    } else if (arg.size() > 2) {
      // Only long options are split at "=": "-j4" gives "-j" and "4", while "-o=x" gives the value
      // "=x". Short flags cannot be bundled: "-qf" becomes "-q" with the value "f" and is refused.
      name = arg.substr(0, 2);
      glued = arg.substr(2);
    }
    // Fails on a glued value, as in "--quiet=yes", and then leaves the target as it was.
    const auto flag = [&](bool& target) -> bool {
      if (glued) return false;
      target = true;
      return true;
    };
    const auto value = [&](std::string* out) -> bool {
      if (glued) {
        *out = *glued;
        return true;
      }
      // The next argument is taken whatever it looks like, so "-o --force" names a folder
      // "--force". Moving i on keeps the loop from reading the value again as an option or
      // operand.
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string text;
    // Help and version return at once, so they work without operands and whatever follows them is
    // not looked at. A mistake earlier on the line still wins.
    if (name == "-h" || name == "--help") {
      if (glued) return fail("option " + name + " takes no value");
      command.kind = Command::help;
      return command;
    }
    if (name == "--version") {
      if (glued) return fail("option --version takes no value");
      command.kind = Command::version;
      return command;
    }
    if (name == "-q" || name == "--quiet") {
      if (!flag(command.options.quiet)) return fail("option " + name + " takes no value");
    } else if (name == "-f" || name == "--force") {
      if (!flag(command.options.force)) return fail("option " + name + " takes no value");
    } else if (name == "-o" || name == "--output") {
      if (!value(&command.options.output)) return fail("option " + name + " needs a folder");
      if (command.options.output.empty()) return fail("option " + name + " needs a folder");
      // Records that the option was seen. A repeated -o overwrites the folder, so the last one
      // counts.
      output_given = true;
    } else if (name == "--site") {
      if (!value(&command.options.site)) return fail("option --site needs an address");
    } else if (name == "--memory-budget") {
      if (!value(&text)) return fail("option --memory-budget needs a size");
      command.options.memory_budget = parse_memory_budget(text, kMemoryBudgetFloor);
      if (!command.options.memory_budget) {
        return fail(memory_budget_refusal("--memory-budget", text, kMemoryBudgetFloor));
      }
    } else if (name == "-j" || name == "--jobs") {
      if (!value(&text)) return fail("option " + name + " needs a number");
      const auto jobs = parse_jobs(text);
      if (!jobs) {
        return fail("option " + name + " takes a whole number from 1 to " +
                    std::to_string(kMostJobs) + ", not '" + text + "'");
      }
      command.options.jobs = *jobs;
    } else {
      return fail("unknown option '" + name + "'");
    }
  }
  // Operands are judged only after the whole line is read, which lets options stand before the
  // command word; a bad option is therefore reported ahead of a missing command.
  if (operands.empty()) return fail("no command given");
  if (operands[0] != "build") return fail("unknown command '" + operands[0] + "'");
  if (operands.size() < 2) return fail("build needs the folder of the texts (INPUT_DIR)");
  if (operands.size() > 2) return fail("unexpected argument '" + operands[2] + "'");
  if (!output_given) return fail("build needs the output folder: -o OUTPUT_DIR");
  command.options.input = operands[1];
  if (command.options.input.empty()) return fail("build needs the folder of the texts (INPUT_DIR)");
  // Set last, so that a command is of kind build only when every check above has passed.
  command.kind = Command::build;
  return command;
}

std::string usage_text() {
  return "Usage: docbase build INPUT_DIR -o OUTPUT_DIR [--site ADDRESS]\n"
         "                     [--memory-budget SIZE] [-j N] [--quiet] [--force]\n"
         "       docbase --help\n"
         "       docbase --version\n";
}

std::string help_text(const BuildSettings& settings) {
  // Shifting by 20 bits turns bytes into whole MiB: 67108864 gives 64. A remainder is dropped,
  // here and in version_text.
  const std::string budget = std::to_string(settings.memory_budget >> 20) + "M";
  return usage_text() +
         "\n"
         "Turns the UTF-8 texts (*.txt) of INPUT_DIR into a browsable, fully\n"
         "word-indexed HTML document base in OUTPUT_DIR. Open OUTPUT_DIR/index.htm\n"
         "in a web browser to start.\n"
         "\n"
         "The texts are indexed in a private folder made beside OUTPUT_DIR. The\n"
         "finished document base replaces OUTPUT_DIR whole, and only when the build\n"
         "succeeds; a build that fails leaves OUTPUT_DIR as it was. INPUT_DIR is\n"
         "never changed.\n"
         "\n"
         "Options:\n"
         "  -o, --output OUTPUT_DIR  where the document base goes (required); an\n"
         "                           existing OUTPUT_DIR must be empty or hold a\n"
         "                           document base\n"
         "      --site ADDRESS       a web address (such as www.example.org) that the\n"
         "                           search pages also offer web searches restricted\n"
         "                           to (default: none)\n"
         "      --memory-budget SIZE memory for the word index and the pages, in MiB\n"
         "                           or with a K, M or G suffix, at least 4M; above\n"
         "                           it the build spills to temporary files\n"
         "                           (default: $" + kMemoryBudgetVariable + " if set, else " +
         budget + ")\n"
         "  -j, --jobs N             threads the build may use, 1 to " + std::to_string(kMostJobs) + "\n"
         "                           (default: $" + kJobsVariable + " if set, else one\n"
         "                           per core)\n"
         "  -q, --quiet              print no progress on standard error\n"
         "  -f, --force              replace an OUTPUT_DIR that holds something other\n"
         "                           than a document base\n"
         "  -h, --help               print this help and exit\n"
         "      --version            print the version and the build settings and exit\n"
         "\n"
         "Options may come before or after the folders; long options take their\n"
         "value as --option=VALUE or --option VALUE; -- ends the options.\n"
         "\n"
         "Examples:\n"
         "  docbase build notes -o site\n"
         "      index the texts of notes/ into site/\n"
         "  docbase build ~/texts -o /srv/www/texts --site www.example.org -j 2\n"
         "      also offer web searches restricted to www.example.org, on 2 threads\n"
         "\n"
         "Exit status:\n"
         "  0  the document base was built\n"
         "  1  the build was refused or failed; OUTPUT_DIR is as it was\n"
         "  2  the command line was wrong\n"
         "\n"
         "The classic program, " + derive_program_name(settings.module_name) +
         ", runs the same job with a console\n"
         "dialogue in a directory of its own.\n";
}

std::string version_text(const BuildSettings& settings) {
  return std::string("docbase ") + DOCBASE_VERSION + "\n" +
         "classic program:       " + derive_program_name(settings.module_name) + "\n" +
         "site module name:      " + settings.module_name + "\n" +
         "maker's address:       " + settings.info_address + "\n" +
         "search engine address: " + settings.search_engine_url + "\n" +
         "memory budget:         " + std::to_string(settings.memory_budget >> 20) + " MiB\n";
}

// ---- refusals ---------------------------------------------------------------

bool names_text(std::string_view name) {
  // The lowered name is compared, so capitals in the ending make no difference here, unlike in
  // build_refusal's own look for ".txt".
  return lower(name).ends_with(names::kTextExtension);
}

// Gives the message for the first reason found against the build, or nullopt. The placement is
// filled in along the way, so it is complete only when nullopt comes back.
std::optional<std::string> build_refusal(const BuildOptions& options, Placement* placement) {
  const std::string input = without_end_slashes(options.input);
  switch (host_kind(input, true)) {
    case HostKind::missing:
      return "input folder " + quoted(input) + " does not exist";
    case HostKind::folder:
      break;
    case HostKind::unknown:
      return "input folder " + quoted(input) + " cannot be read";
    default:
      return "input " + quoted(input) + " is not a folder";
  }
  std::string reason;
  const auto names = host_names(input, &reason);
  if (!names) return "cannot read input folder " + quoted(input) + ": " + reason;
  // As the shell's *.txt, small letters only: the run counts no other text
  // either, and a folder of *.TXT names would stop it as empty.
  if (std::none_of(names->begin(), names->end(),
                   [](const std::string& n) { return n.ends_with(".txt"); })) {
    return "input folder " + quoted(input) + " holds no *.txt file";
  }
  // The comparisons further down need resolved paths: one folder reached through a link or ".."
  // would otherwise pass for two. If the path cannot be resolved, it is used as given.
  placement->input = host_real_path(input).value_or(input);

  const std::string output = without_end_slashes(options.output);
  switch (host_kind(output)) {
    case HostKind::link:
      return "output " + quoted(output) + " is a link; give the folder itself";
    case HostKind::file:
    case HostKind::other:
      return "output " + quoted(output) + " is not a folder";
    case HostKind::unknown:
      return "output " + quoted(output) + " cannot be looked at";
    case HostKind::folder:
      placement->output_exists = true;
      placement->output = host_real_path(output).value_or(output);
      break;
    case HostKind::missing: {
      const std::string parent = parent_of(output);
      if (host_kind(parent, true) != HostKind::folder) {
        return "the folder " + quoted(parent) + " that would hold the output does not exist";
      }
      // The output does not exist yet, so its parent is resolved and the last name put back: "new"
      // given in /home/x becomes "/home/x/new". A root parent is replaced by nothing, which gives
      // "/site" and not "//site".
      const std::string real_parent = host_real_path(parent).value_or(parent);
      placement->output = (real_parent == "/" ? "" : real_parent) + "/" + name_of(output);
      break;
    }
  }
  // The root has no folder beside it from which a finished base could be moved into its place.
  if (placement->output == "/") return "output " + quoted(output) + " is the root folder";
  // Taken from the resolved output, so the private folder made here lies beside the real folder
  // and the base can be moved into place without copying.
  placement->parent = parent_of(placement->output);
  // A later build would take such a folder for a killed build's leftovers.
  if (is_private_folder_name(name_of(placement->output))) {
    return "output " + quoted(output) + " has a name that docbase keeps for its working folders";
  }

  // Equality comes first because lies_inside is false for equal paths. Nesting is then refused
  // both ways: an output inside the input would change the input, and an input inside the output
  // would be replaced with it.
  if (placement->output == placement->input) {
    return "output " + quoted(output) + " is the input folder";
  }
  if (lies_inside(placement->output, placement->input)) {
    return "output " + quoted(output) + " lies inside the input folder " + quoted(input);
  }
  if (lies_inside(placement->input, placement->output)) {
    return "input folder " + quoted(input) + " lies inside the output " + quoted(output) +
           ", which a build replaces";
  }
  if (placement->output_exists) {
    const auto present = host_names(placement->output, &reason);
    if (!present) return "cannot read output folder " + quoted(output) + ": " + reason;
    const auto has = [&present](std::string_view name) {
      return std::find(present->begin(), present->end(), name) != present->end();
    };
    // An existing folder passes when it is empty, when it holds both index.htm and files_list.htm,
    // or with --force. One with an index.htm alone, such as a hand-made site, is refused.
    if (!present->empty() && !(has("index.htm") && has("files_list.htm")) && !options.force) {
      return "output folder " + quoted(output) +
             " is not empty and holds no document base (no index.htm and files_list.htm); "
             "give --force to replace it";
    }
  }
  // Needed whether or not the output exists, as both the private folder and the final move write
  // in the parent. Asking now saves a whole run that could not be published.
  if (!host_folder_writable(placement->parent)) {
    return "cannot write in " + quoted(placement->parent) + ", the folder that holds the output";
  }
  // An old base is deleted after the exchange, and deleting its files takes write permission in
  // the folder itself.
  if (placement->output_exists && !host_folder_writable(placement->output)) {
    return "cannot replace output folder " + quoted(output) + ": permission denied";
  }
  return std::nullopt;
}

// ---- the private folder -----------------------------------------------------

bool is_private_folder_name(std::string_view name) {
  // The length is exact: the prefix and six more characters of any kind. This must agree with the
  // names LockedFolder::make gives, or leftovers would not be found and build_refusal would guard
  // the wrong names.
  return name.size() == kPrivateFolderPrefix.size() + 6 && name.starts_with(kPrivateFolderPrefix);
}

int remove_dead_private_folders(const std::string& parent) {
  int removed = 0;
  const auto names = host_names(parent);
  // A parent that cannot be listed counts as holding no leftovers; this cleanup does not stop a
  // build.
  if (!names) return 0;
  for (const auto& name : *names) {
    if (!is_private_folder_name(name)) continue;
    const std::string path = parent + "/" + name;
    // A live build holds its folder's lock; a killed one's is free.
    const auto dead = LockedFolder::take_over(path);
    // The lock stays held in dead while the tree goes, which keeps another build from taking over
    // the same folder meanwhile. A folder whose lock was not obtained is left alone.
    if (dead != nullptr && host_remove_tree(path)) ++removed;
  }
  return removed;
}

namespace {

// The texts of the input in the private folder's txt_in, under their own
// names: by hard link or copy. An entry that is no regular file gets an
// empty folder in its place, so that the run names it as one.
bool stage_texts(const Placement& placement, const std::string& shown_input,
                 const std::string& txt_in, Console& console) {
  // Each false return below has already written its own message, which is why run_build_command
  // then calls fail with an empty line.
  std::string reason;
  if (!host_make_folder(txt_in, &reason)) {
    console.write_error("docbase: cannot make " + txt_in + ": " + reason + "\n");
    return false;
  }
  const auto names = host_names(placement.input, &reason);
  if (!names) {
    console.write_error("docbase: cannot read input folder " + placement.input + ": " + reason +
                        "\n");
    return false;
  }
  for (const auto& name : *names) {
    if (!names_text(name)) continue;
    // Files are reached by the resolved path, while messages about a single text show the folder
    // as the user typed it.
    const std::string from = placement.input + "/" + name;
    const std::string to = txt_in + "/" + name;
    if (host_kind(from, true) != HostKind::file) {
      if (!host_make_folder(to, &reason)) {
        console.write_error("docbase: cannot make " + to + ": " + reason + "\n");
        return false;
      }
      continue;
    }
    switch (host_take_file(from, to, &reason)) {
      case TakenAs::unreadable:
        // The run goes on without it, as with a text that cannot be copied.
        console.write_error(shown_input + "/" + name + " is left out: " + reason + "\n");
        break;
      case TakenAs::failed:
        console.write_error("docbase: cannot take " + shown_input + "/" + name + ": " + reason +
                            "\n");
        return false;
      default:
        break;
    }
  }
  return true;
}

// Progress and the run's own lines on standard error.
class ProgressLine : public BuildReport {
 public:
  ProgressLine(Console& console, ProgressStyle style, const std::function<std::int64_t()>& seconds)
      : console_(console), style_(style), seconds_(seconds) {}

  void progress(int percent, std::int64_t pages_done, std::int64_t pages_total) override {
    // Returning before shown_ is set keeps it empty, so error_line then writes its lines plainly.
    if (style_ == ProgressStyle::none) return;
    shown_ = progress_text(percent, pages_done, pages_total, seconds_());
    if (style_ == ProgressStyle::terminal) {
      // Goes back to the line's start and erases it before writing, with no line end, so that the
      // next call draws over the same line.
      console_.write_error("\r\x1b[K" + shown_);
    } else if (percent != last_percent_) {
      // Away from a terminal a line is written only when the percentage changes: five calls at 12%
      // give one line. As last_percent_ starts at -1, 0% is shown too.
      console_.write_error(shown_ + "\n");
    }
    last_percent_ = percent;
  }
  void error_line(std::string_view line) override {
    if (style_ == ProgressStyle::terminal && !shown_.empty()) {
      // The line must bring its own line end, since the progress text is redrawn directly after
      // it.
      console_.write_error("\r\x1b[K" + std::string(line) + shown_);
    } else {
      console_.write_error(line);
    }
  }
  // Ends the progress line, so that what follows starts a line of its own.
  void finish() {
    if (style_ == ProgressStyle::terminal && !shown_.empty()) console_.write_error("\n");
    shown_.clear();
  }

 private:
  Console& console_;
  ProgressStyle style_;
  // A reference, not a copy: the caller's function must outlive this object.
  const std::function<std::int64_t()>& seconds_;
  std::string shown_;
  int last_percent_ = -1;
};

}  // namespace

std::string progress_text(int percent, std::int64_t pages_done, std::int64_t pages_total,
                          std::int64_t seconds) {
  const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  // Hours appear only from 3600 seconds on: 125 gives "2:05" and 3725 gives "1:02:05".
  const std::string elapsed =
      seconds >= 3600
          ? std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60)
          : std::to_string(seconds / 60) + ":" + two(seconds % 60);
  return "docbase: " + std::to_string(percent) + "%, " + std::to_string(pages_done) + "/" +
         std::to_string(pages_total) + " pages, " + elapsed;
}

int run_build_command(const BuildOptions& options, const BuildSettings& settings,
                      Console& console, ProgressStyle style,
                      const std::function<std::int64_t()>& seconds) {
  Placement placement;
  if (const auto refusal = build_refusal(options, &placement)) {
    console.write_error("docbase: " + *refusal + "\n");
    return 1;
  }
  // Must follow build_refusal, which fills in the parent. The number removed is not used.
  remove_dead_private_folders(placement.parent);
  std::string reason;
  // Held until this function returns, so another build's cleanup finds the lock taken throughout
  // the run.
  const auto work = LockedFolder::make(placement.parent, std::string(kPrivateFolderPrefix), &reason);
  if (work == nullptr) {
    console.write_error("docbase: cannot make a working folder in " + placement.parent + ": " +
                        reason + "\n");
    return 1;
  }
  // Only for failures between making the private folder and publishing: it says that the output is
  // unchanged and deletes everything made so far. Earlier failures return directly, having no
  // folder to remove.
  const auto fail = [&](const std::string& line) {
    if (!line.empty()) console.write_error("docbase: " + line + "\n");
    console.write_error("docbase: nothing was published; " + without_end_slashes(options.output) +
                        " is as it was\n");
    host_remove_tree(work->path());
    return 1;
  };
  BuildOutcome outcome;
  try {
    const std::string shown_input = without_end_slashes(options.input);
    if (!stage_texts(placement, shown_input, work->path() + "/txt_in", console)) return fail("");
    BuildJob job;
    job.work_folder = work->path();
    job.input_shown = shown_input;
    job.settings = settings;
    if (options.memory_budget) job.settings.memory_budget = *options.memory_budget;
    job.destination_address = options.site;
    // Zero means that no -j was given, as parse_command takes no number below 1; the settings' own
    // value then stands.
    if (options.jobs > 0) job.settings.jobs = options.jobs;
    ProgressLine report(console, style, seconds);
    outcome = run_build_job(job, report);
    // Comes before any further message, which would otherwise be glued to the progress text on a
    // terminal.
    report.finish();
  } catch (const std::exception& error) {
    // A standard exception from the staging or the run ends like any failed run, with the private
    // folder removed and status 1.
    return fail(std::string("internal failure: ") + error.what());
  }
  if (outcome.status != 0) {
    // The run may stop without a text of its own; then only the closing line about the output is
    // written.
    return fail(outcome.stop.empty() ? std::string() : "the run stopped: " + outcome.stop);
  }

  // The new base takes the output's place in one step; an old one goes
  // with the private folder.
  const std::string built = work->path() + "/htm_out";
  // The choice rests on what build_refusal saw before the run, not on a fresh look at the output.
  const bool published =
      placement.output_exists
          ? host_exchange(built, placement.output, work->path() + "/previous", &reason)
          : host_rename_new(built, placement.output, &reason);
  if (!published) return fail("cannot put the document base in place: " + reason);
  // Only after publishing, as the built base lay in this folder until then. The result is ignored:
  // the base is already in place, and a later build's cleanup can take what remains.
  host_remove_tree(work->path());
  const std::string shown = without_end_slashes(options.output);
  // The one line sent through write and not write_error. It shows the folder as typed: "site/"
  // gives "site/index.htm".
  console.write("Home page: " + (shown == "/" ? "" : shown) + "/index.htm\n");
  return 0;
}

}  // namespace docbase
