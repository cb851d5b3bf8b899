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
    status = run_program(env, default_build_settings(), invoked_path);
  } catch (...) {
    console->write("internal failure\n");
    status = 1;
  }
  console.reset();  // restores the keyboard mode
  return status;
}
