/*
 * Turns environment values into settings and wraps a run in the start-up it needs.
 * apply_environment edits the settings in place and hands back a refusal line, which run_from_main
 * prints before it touches the directory. After that the directory is locked, the file system and
 * clock are made, and the given function runs on them. Its status is passed on unchanged, while a
 * refusal, a lock not taken or an exception gives 1.
 */
#include "app/entry.h"

#include <system_error>

#include "platform/posix_env.h"
#include "run/budget_setting.h"
#include "run/jobs_setting.h"

namespace docbase {

std::optional<std::string> apply_environment(BuildSettings& settings, std::size_t budget_floor) {
  const std::string budget = environment_value(kMemoryBudgetVariable);
  // A variable set to an empty string counts as unset, so the budget already in settings stays.
  if (!budget.empty()) {
    const auto bytes = parse_memory_budget(budget, budget_floor);
    if (!bytes) return memory_budget_refusal(kMemoryBudgetVariable, budget, budget_floor);
    settings.memory_budget = *bytes;
  }
  settings.unwritten_data_limit = unwritten_data_limit();
  const std::string jobs = environment_value(kJobsVariable);
  settings.jobs = default_jobs();
  if (!jobs.empty()) {
    const auto count = parse_jobs(jobs);
    // By now the budget and the other values may already be stored, so after a refusal the
    // settings are only partly applied and callers stop.
    if (!count) return jobs_refusal(kJobsVariable, jobs);
    settings.jobs = *count;
  }
  return std::nullopt;
}

int run_from_main(int argc, char** argv, std::size_t budget_floor, RunInDirectory run) {
  // Before anything is opened: a file of the run must never take the place
  // of a closed standard descriptor.
  open_closed_standard_descriptors();
  // A null argv[0] must not reach the std::string constructor; the path is then empty.
  const std::string invoked_path = argc > 0 && argv[0] ? argv[0] : "";
  auto console = make_posix_console();
  int status = 1;
  try {
    BuildSettings settings = default_build_settings();
    if (const auto refusal = apply_environment(settings, budget_floor)) {
      console->write_error(*refusal + "\n");
      return 1;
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
    status = run(env, settings, invoked_path);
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

}  // namespace docbase
