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

namespace {

[[noreturn]] void run_stages(RunContext& ctx, HeldFileSystem& files) {
  ctx.shell.chcp();                 // 1
  show_program_identity(ctx);       // 2
  show_terms_of_use(ctx);           // 3
  show_font_advice(ctx);            // 4
  show_installation_notes(ctx);     // 5
  check_required_tools(ctx);        // 6
  files.commit();  // the checks passed: the directory is the program's own
  discover_input(ctx);              // 7
  reset_htm_in(ctx);                // 8
  count_input_files(ctx);           // 9
  prepare_work_folders(ctx);        // 10
  convert_source_pages(ctx);        // 11
  hand_over_source_pages(ctx);      // 12
  print_invoked_path(ctx);          // 13
  remove_leftovers(ctx);            // 14
  ask_destination_address(ctx);     // 15
  create_output_folders(ctx);       // 16
  set_display_parameters(ctx);      // 17
  write_advertising_page(ctx);      // 18
  prepare_page_list(ctx);           // 19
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

}  // namespace

int run_program(Env& env, const BuildSettings& settings, const std::string& invoked_path) {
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
  try {
    run_stages(ctx, files);
  } catch (const ProgramExit& exit) {
    return exit.status;
  } catch (const WriteFailure& failure) {
    env.console.write_error("cannot write " + failure.path() + ": " + failure.what() + "\n");
    return 1;
  } catch (const std::exception& error) {
    env.console.write_error(std::string("internal failure: ") + error.what() + "\n");
    return 1;
  }
}

}  // namespace docbase
