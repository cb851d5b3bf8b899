#include "app/run_sequence.h"

#include <exception>

#include "index/word_index.h"
#include "platform/held_file_system.h"
#include "pages/pages.h"
#include "publish/publish.h"
#include "run/dialogue.h"
#include "run/file_names.h"
#include "workspace/workspace.h"

namespace docbase {

void prepare_pages(RunContext& ctx) {
  ctx.shell.chcp();
  show_program_identity(ctx);
  show_terms_of_use(ctx);
  show_font_advice(ctx);
  show_installation_notes(ctx);
  check_required_tools(ctx);
  // The checks passed: the directory is the program's own, and the files
  // held in memory until now go to disk.
  if (ctx.held_files != nullptr) ctx.held_files->commit();
  discover_input(ctx);
  reset_htm_in(ctx);
  count_input_files(ctx);
  prepare_work_folders(ctx);
  convert_source_pages(ctx);
  hand_over_source_pages(ctx);
  print_invoked_path(ctx);
  remove_leftovers(ctx);
  ask_destination_address(ctx);
  create_output_folders(ctx);
  set_display_parameters(ctx);
  write_advertising_page(ctx);
  prepare_page_list(ctx);
}

void run_stages(RunContext& ctx) {
  prepare_pages(ctx);
  // From here on the word index flows through memory and a few temporary
  // files within the memory budget.
  {
    WordIndex index = build_word_index(ctx);  // 20 to 24
    require_usable_folder(ctx, names::kRecordFolder, FolderUse::write);
    prepare_annotation_stage(ctx, index);     // 25
    HomeTally tally(index);
    for (std::int64_t g = 1; g <= ctx.group_count; ++g) write_group(ctx, index, g, tally);
    build_home_index(ctx, index, tally);      // 26
    index.close();  // its temporary files go before the clean-up lists files
  }
  publish_and_clean(ctx);           // 27, 28
}

int run_with_exit_status(Env& env, const BuildSettings& settings,
                         const std::string& invoked_path, void (*stages)(RunContext&)) {
  // Started from a directory that does not hold the program, a run stops at
  // its tool checks. Until they pass, its files are held in memory, so that
  // such a stop leaves the directory as it was; where the checks can pass
  // (tried at once, in memory), the files go to disk from the start.
  HeldFileSystem files(env.fs);
  try {
    if (tool_checks_can_pass(env.fs, env.clock, settings)) files.commit();
  } catch (const std::exception&) {
    // Whatever the trial met, the run itself meets again and reports.
  }
  Env run_env{files, env.console, env.clock};
  RunContext ctx(run_env, settings);
  ctx.invoked_path = invoked_path;
  ctx.held_files = &files;
  try {
    stages(ctx);
  } catch (const ProgramExit& exit) {
    return exit.status;
  } catch (const WriteFailure& failure) {
    env.console.write_error("cannot write " + failure.path() + ": " + failure.what() + "\n");
    return 1;
  } catch (const std::exception& error) {
    env.console.write_error(std::string("internal failure: ") + error.what() + "\n");
    return 1;
  }
  return 0;  // the stages end the program themselves; a return is a finished run
}

int run_program(Env& env, const BuildSettings& settings, const std::string& invoked_path) {
  return run_with_exit_status(env, settings, invoked_path, run_stages);
}

}  // namespace docbase
