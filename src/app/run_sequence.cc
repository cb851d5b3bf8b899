#include "app/run_sequence.h"

#include <exception>

#include "index/word_index.h"
#include "pages/pages.h"
#include "publish/publish.h"
#include "run/dialogue.h"
#include "run/file_names.h"
#include "workspace/workspace.h"

namespace docbase {

void run_stages(RunContext& ctx) {
  ctx.shell.chcp();                 // 1
  show_program_identity(ctx);       // 2
  show_terms_of_use(ctx);           // 3
  show_font_advice(ctx);            // 4
  show_installation_notes(ctx);     // 5
  check_required_tools(ctx);        // 6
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

int run_program(Env& env, const BuildSettings& settings, const std::string& invoked_path) {
  RunContext ctx(env, settings);
  ctx.invoked_path = invoked_path;
  try {
    run_stages(ctx);
  } catch (const ProgramExit& exit) {
    return exit.status;
  } catch (const WriteFailure& failure) {
    env.console.write("cannot write " + failure.path() + ": " + failure.what() + "\n");
    return 1;
  } catch (const std::exception& error) {
    env.console.write(std::string("internal failure: ") + error.what() + "\n");
    return 1;
  }
}

}  // namespace docbase
