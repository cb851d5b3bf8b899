// The reference executable: the program's start-up with the reference's run.
#include <string>

#include "app/entry.h"
#include "app/run_sequence.h"
#include "reference/app/run_sequence.h"
#include "run/budget_setting.h"

namespace {

// run_stages never returns and ends by ProgramExit, so the int given back here is the value of
// run_with_exit_status; the stages themselves hand back no result.
int run_reference(docbase::Env& env, const docbase::BuildSettings& settings,
                  const std::string& invoked_path) {
  return docbase::run_with_exit_status(env, settings, invoked_path,
                                       docbase::reference::run_stages);
}

}  // namespace

int main(int argc, char** argv) {
  return docbase::run_from_main(argc, argv, docbase::kMemoryBudgetFloor, run_reference);
}
