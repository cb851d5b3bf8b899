// The reference executable: the program's entry with the reference's run.
#include <memory>
#include <string>

#include "app/run_sequence.h"
#include "platform/posix_env.h"
#include "reference/app/run_sequence.h"

namespace {

// The run in the current directory; any failure that escapes it is an
// internal failure, as in the program.
int run_here(docbase::Console& console, const std::string& invoked_path) {
  try {
    const auto fs = docbase::make_posix_file_system(docbase::current_directory());
    const auto clock = docbase::make_posix_clock();
    docbase::Env env{*fs, console, *clock};
    return docbase::run_with_exit_status(env, docbase::default_build_settings(), invoked_path,
                                         docbase::reference::run_stages);
  } catch (...) {
    console.write("internal failure\n");
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<docbase::Console> console = docbase::make_posix_console();
  const int status = run_here(*console, argc > 0 && argv[0] ? argv[0] : "");
  console.reset();  // restores the keyboard mode
  return status;
}
