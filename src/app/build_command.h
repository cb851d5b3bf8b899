// The command-line front door: `docbase build INPUT_DIR -o OUTPUT_DIR`.
//
// It reads its arguments, refuses what it cannot do safely before it writes
// anything, stages the texts in a private working folder beside the output,
// runs the whole job there unattended and publishes the document base by
// renaming it into place, so that OUTPUT_DIR holds either the old base or
// the new one, never a part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "run/context.h"

namespace docbase {

struct BuildOptions {
  std::string input;
  std::string output;
  std::string site;                          // destination address; empty: none
  std::optional<std::size_t> memory_budget;  // bytes
  std::size_t jobs = 0;                       // threads; 0: not given, one per core
  bool quiet = false;
  bool force = false;
};

struct Command {
  enum Kind { build, help, version, usage_error } kind = usage_error;
  BuildOptions options;
  std::string error;  // usage_error: the one line that says what is wrong
};

// The arguments after the program's name.
Command parse_command(const std::vector<std::string>& args);

std::string usage_text();
std::string help_text(const BuildSettings& settings);
std::string version_text(const BuildSettings& settings);

// Where a build reads and publishes, resolved.
struct Placement {
  std::string input;   // the input folder's real path
  std::string output;  // the output's real path (its parent resolved when it is new)
  std::string parent;  // the folder that holds the output
  bool output_exists = false;
};

// The first reason not to build, as one line without its line end; nullopt
// when the build may go on. Looks only: nothing is written.
std::optional<std::string> build_refusal(const BuildOptions& options, Placement* placement);

// The private working folders of the front door: this prefix and six
// characters, in the folder that holds the output.
inline constexpr std::string_view kPrivateFolderPrefix = ".docbase-build-";
bool is_private_folder_name(std::string_view name);
// Removes the private folders that no live build holds (the leftovers of a
// killed one) from a folder; returns how many.
int remove_dead_private_folders(const std::string& parent);

// The names of a folder's entries that the build takes as texts: "*.txt",
// ASCII letter case ignored.
bool names_text(std::string_view name);

// Progress in one line: percent, pages done and elapsed time.
std::string progress_text(int percent, std::int64_t pages_done, std::int64_t pages_total,
                          std::int64_t seconds);

// Where the progress goes: a line that rewrites itself on a terminal, plain
// lines on anything else, or nothing.
enum class ProgressStyle { terminal, lines, none };

// The whole build after the arguments were read: refusals, the private
// folder, the run, the publication. Messages go to the console; the
// elapsed time comes from seconds(). Returns the exit status.
int run_build_command(const BuildOptions& options, const BuildSettings& settings,
                      Console& console, ProgressStyle style,
                      const std::function<std::int64_t()>& seconds);

}  // namespace docbase
