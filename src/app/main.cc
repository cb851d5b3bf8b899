#include <cstddef>
#include <string>
#include <system_error>

#include "app/run_sequence.h"
#include "platform/posix_env.h"
#include "run/budget_setting.h"
#include "run/jobs_setting.h"

// A test build of the program lowers the floor, so that a small collection
// can make the word index spill.
#ifndef DOCBASE_MEMORY_BUDGET_FLOOR
#define DOCBASE_MEMORY_BUDGET_FLOOR docbase::kMemoryBudgetFloor
#endif

int main(int argc, char** argv) {
  using namespace docbase;
  // Before anything is opened: a file of the run must never take the place
  // of a closed standard descriptor.
  open_closed_standard_descriptors();
  std::string invoked_path = argc > 0 && argv[0] ? argv[0] : "";
  auto console = make_posix_console();
  int status = 1;
  try {
    BuildSettings settings = default_build_settings();
    // DOCBASE_MEMORY_BUDGET overrides the build's memory budget for one run.
    constexpr const char* kBudgetVariable = "DOCBASE_MEMORY_BUDGET";
    const std::string budget = environment_value(kBudgetVariable);
    if (!budget.empty()) {
      const std::size_t floor = DOCBASE_MEMORY_BUDGET_FLOOR;
      const auto bytes = parse_memory_budget(budget, floor);
      if (!bytes) {
        console->write_error(memory_budget_refusal(kBudgetVariable, budget, floor) + "\n");
        return 1;
      }
      settings.memory_budget = *bytes;
    }
    // DOCBASE_JOBS sets the number of threads; unset, one per core.
    constexpr const char* kJobsVariable = "DOCBASE_JOBS";
    const std::string jobs = environment_value(kJobsVariable);
    settings.jobs = default_jobs();
    if (!jobs.empty()) {
      const auto count = parse_jobs(jobs);
      if (!count) {
        console->write_error(jobs_refusal(kJobsVariable, jobs) + "\n");
        return 1;
      }
      settings.jobs = *count;
    }
    const std::string root = current_directory();
    // One run per directory, taken before anything is written.
    const FolderLock lock(root);
    if (lock.outcome() != FolderLock::Outcome::taken) {
      console->write_error(lock.outcome() == FolderLock::Outcome::busy
                               ? std::string("another run is using this directory\n")
                               : "cannot use the working directory: " + lock.reason() + "\n");
      return 1;
    }
    auto fs = make_posix_file_system(root);
    auto clock = make_posix_clock();
    Env env{*fs, *console, *clock};
    status = run_program(env, settings, invoked_path);
  } catch (const std::system_error& error) {
    console->write_error(std::string("cannot use the working directory: ") +
                         error.code().message() + "\n");
    status = 1;
  } catch (...) {
    console->write_error("internal failure\n");
    status = 1;
  }
  console.reset();  // restores the keyboard mode
  return status;
}
