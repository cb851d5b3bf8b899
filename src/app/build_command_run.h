// The one place where the command-line front door calls into the run: the
// whole job, unattended, on the texts of a private working folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "run/context.h"

namespace docbase {

// What the job is given.
struct BuildJob {
  // The private working folder (a host path); its txt_in holds the texts.
  // A finished job leaves the document base in its htm_out.
  std::string work_folder;
  // The input folder as the user named it, for the lines that name a text.
  std::string input_shown;
  BuildSettings settings;           // the build's, with the run's budget and jobs
  std::string destination_address;  // empty: none
};

// What the job tells while it goes.
class BuildReport {
 public:
  virtual ~BuildReport() = default;
  // The run has reached a percent of its work; pages_total is 0 until the
  // page list is made.
  virtual void progress(int percent, std::int64_t pages_done, std::int64_t pages_total) = 0;
  // A line of the run for standard error (a text that gets no page or
  // cannot be read, a failure), with its line end. The command
  // interpreter's own notes of a clean run are not passed on.
  virtual void error_line(std::string_view line) = 0;
};

struct BuildOutcome {
  int status = 1;  // 0 finished, 1 failed
  // A stop that the run shows only on its screens (none when it named its
  // stop on standard error): their lines, joined.
  std::string stop;
};

BuildOutcome run_build_job(const BuildJob& job, BuildReport& report);

}  // namespace docbase
