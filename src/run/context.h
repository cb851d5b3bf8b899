// What every stage of a run is handed: the working directory it works in
// and the settings fixed for the run. The values the phases settle pass
// from phase to phase as parameters and results (app/run_sequence.h).
#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <string>

#include "run/command_interpreter.h"
#include "platform/env.h"
#include "platform/held_file_system.h"
#include "run/line_pieces.h"
#include "run/memory_budget.h"
#include "run/screen.h"

namespace docbase {

// Values fixed when the program is built; a caller may set the budget and
// the jobs for one run.
struct BuildSettings {
  std::string module_name;        // builtin_module_name
  std::string info_address;       // the maker's address without "http://"
  std::string search_engine_url;  // ends in "/search?q="
  // Memory the word index and the pages may hold; above it they spill to
  // temporary files.
  std::size_t memory_budget = std::size_t{256} << 20;
  // Threads that share the run's independent work; 1 runs everything on
  // the calling thread. The budget covers them all together.
  std::size_t jobs = 1;
  // The most bytes of a page line handled at once, and the longest line
  // kept in memory between two passes over it (run/line_pieces.h). Tests
  // make them small, so that every line goes in many pieces.
  std::size_t line_piece = kLinePiece;
  std::size_t kept_line = kKeptLine;
  // Written data the system keeps in memory before it writes it to disk on
  // its own; 0 when unknown. A document base larger than that goes to the
  // disk past the system's cache.
  std::uint64_t unwritten_data_limit = 0;
};

// The build's own settings (generated from the CMake cache).
BuildSettings default_build_settings();

// How far the run has come, in percent of the whole job. The dialogue
// shows it as "processed N%" lines on the screen; a caller without the
// dialogue reports it its own way.
using ProgressReport = std::function<void(int percent)>;

struct RunContext {
  RunContext(Env& environment, const BuildSettings& settings)
      : env(environment),
        fs(environment.fs),
        shell(environment.fs, environment.console),
        screen(environment.console),
        builtin_module_name(settings.module_name),
        info_address(settings.info_address),
        search_engine_url(settings.search_engine_url),
        budget{settings.memory_budget},
        jobs(settings.jobs),
        line_piece(settings.line_piece),
        kept_line(settings.kept_line),
        unwritten_data_limit(settings.unwritten_data_limit) {}

  // The working directory: its files, the commands run in it, the screen.
  Env& env;
  FileSystem& fs;
  CommandInterpreter shell;
  Screen screen;
  // The files of a run that may not yet write in its directory, held in
  // memory until the tool checks find the program there; null when the
  // run writes to disk from the start.
  HeldFileSystem* held_files = nullptr;

  // Settings fixed for the run.
  std::string builtin_module_name;
  std::string info_address;
  std::string search_engine_url;
  std::string invoked_path;  // argv[0]
  MemoryBudget budget;
  std::size_t jobs;
  std::size_t line_piece;
  std::size_t kept_line;
  std::uint64_t unwritten_data_limit;
  // False for a caller that runs the job without the console dialogue:
  // every prompt then answers itself, a confirmation with "continue", a
  // stop at once.
  bool dialogue = true;
  // Empty for the dialogue's progress lines.
  ProgressReport progress;

  // Display values, fixed for every run.
  std::string code_page = "UTF-8";
  std::string font_color = "red";
  std::string font_size = "140%";
  bool find_word = true;
};

// Reports that the run has come to percent of the whole job.
inline void report_progress(RunContext& ctx, int percent) {
  if (ctx.progress) {
    ctx.progress(percent);
  } else {
    ctx.screen.line("processed " + std::to_string(percent) + "%");
  }
}

}  // namespace docbase
