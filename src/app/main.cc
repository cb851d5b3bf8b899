#include <cstdlib>
#include <string>

#include "app/run_sequence.h"
#include "platform/posix_env.h"

int main(int argc, char** argv) {
  using namespace docbase;
  std::string invoked_path = argc > 0 && argv[0] ? argv[0] : "";
  auto console = make_posix_console();
  int status = 1;
  try {
    auto fs = make_posix_file_system(current_directory());
    auto clock = make_posix_clock();
    Env env{*fs, *console, *clock};
    BuildSettings settings = default_build_settings();
    // DOCBASE_MEMORY_BUDGET overrides the build's memory budget: MiB, or
    // KiB with a K after the number (tests make a run spill with it).
    const std::string budget = environment_value("DOCBASE_MEMORY_BUDGET");
    if (!budget.empty()) {
      char* end = nullptr;
      const unsigned long long amount = std::strtoull(budget.c_str(), &end, 10);
      const bool kib = *end == 'K' || *end == 'k';
      if (amount > 0) settings.memory_budget = static_cast<std::size_t>(amount) << (kib ? 10 : 20);
    }
    status = run_program(env, settings, invoked_path);
  } catch (...) {
    console->write("internal failure\n");
    status = 1;
  }
  console.reset();  // restores the keyboard mode
  return status;
}
