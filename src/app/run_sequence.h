// The run as its phases, with the values they settle passing on in the
// run's context. Two callers run them: the dialogue's run, which the
// program is, and a job without the console dialogue (a command that builds
// a document base from a folder of texts), which runs the same phases from
// the texts to the published base.
#pragma once

#include <string>

#include "platform/env.h"
#include "run/context.h"

namespace docbase {

// The phases, in the order both runs take them.

// The program's identity, the three screens and the tool checks; then the
// files held in memory go to disk.
void open_dialogue(RunContext& ctx);
// The texts of txt_in become the source pages in htm_in; settles the number
// of texts.
void make_source_pages(RunContext& ctx);
// The advertising page and the numbered pages in the working directory.
void make_numbered_pages(RunContext& ctx);
// The word index, the annotated pages, the key-word and search pages of
// every group and the home index; settles the number of groups.
void make_document_pages(RunContext& ctx);
// Then publish_and_clean (publish/publish.h) fills htm_out and ends the run.

// The dialogue's run up to the numbered pages.
void prepare_pages(RunContext& ctx);
// The dialogue's run, whole (ends by ProgramExit).
[[noreturn]] void run_stages(RunContext& ctx);

// The job without the dialogue, on a context whose dialogue is off and
// whose destination address is set: from the texts to the published base
// (ends by ProgramExit).
[[noreturn]] void run_job(RunContext& ctx);

// Runs the given phases on a fresh context for the invoked path and turns
// the way they end into the exit status: 0 for a finished run or the
// user's "2", 1 for every failure stop.
int run_with_exit_status(Env& env, const BuildSettings& settings,
                         const std::string& invoked_path, void (*stages)(RunContext&));

// The dialogue's run: the program.
int run_program(Env& env, const BuildSettings& settings, const std::string& invoked_path);

// What a job without the dialogue is given.
struct JobRequest {
  // The address the search pages' links lead to (the dialogue asks for it).
  std::string destination_address;
  // Where progress goes; empty for "processed N%" lines on standard output.
  ProgressReport progress;
};

// Runs the job without the dialogue in env's working directory, whose
// txt_in holds the texts: the document base ends in its htm_out. No prompt
// waits or reads the keyboard; the screens' lines still go to the
// console's standard output (a caller that wants none passes a console
// that drops them), and failures to standard error. Returns the exit
// status as run_program does.
int build_document_base(Env& env, const BuildSettings& settings, const JobRequest& job);

}  // namespace docbase
