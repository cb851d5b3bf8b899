// The run-wide values, held for one run and handed to every stage.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

#include "platform/command_interpreter.h"
#include "platform/env.h"
#include "platform/held_file_system.h"
#include "platform/random.h"
#include "run/line_pieces.h"
#include "run/screen.h"

namespace docbase {

// Values fixed when the program is built.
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
};

// The build's own settings (generated from the CMake cache).
BuildSettings default_build_settings();

struct RunContext {
  RunContext(Env& environment, const BuildSettings& settings)
      : env(environment),
        fs(environment.fs),
        shell(environment.fs, environment.console),
        screen(environment.console),
        builtin_module_name(settings.module_name),
        info_address(settings.info_address),
        search_engine_url(settings.search_engine_url),
        memory_budget(settings.memory_budget),
        jobs(settings.jobs),
        line_piece(settings.line_piece),
        kept_line(settings.kept_line) {}

  Env& env;
  FileSystem& fs;
  CommandInterpreter shell;
  Screen screen;

  std::string builtin_module_name;
  std::string info_address;
  std::string search_engine_url;
  std::string invoked_path;  // argv[0]
  // The files of a run that may not yet write in its directory, held in
  // memory until the tool checks find the program there; null when the
  // run writes to disk from the start.
  HeldFileSystem* held_files = nullptr;
  std::size_t memory_budget;  // bytes
  std::size_t jobs;
  std::size_t line_piece;
  std::size_t kept_line;

  std::string program_name;
  std::string target_site;
  std::string destination_address;
  std::int64_t file_count = 0;
  std::int64_t group_count = 0;

  // Display values, fixed for every run.
  std::string code_page = "UTF-8";
  std::string font_color = "red";
  std::string font_size = "140%";
  bool find_word = true;

  // Key-word entries written in full since the last promotion block; runs on
  // across key-word index pages.
  std::int64_t promotion_counter = 0;

  // One sequence for the whole run; advanced only by the search pages.
  RandomGenerator random;
};

}  // namespace docbase
