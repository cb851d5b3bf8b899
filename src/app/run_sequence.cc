#include "app/run_sequence.h"

#include <exception>
#include <functional>

#include "index/word_index.h"
#include "pages/pages.h"
#include "platform/held_file_system.h"
#include "platform/large_blocks.h"
#include "platform/random.h"
#include "publish/publish.h"
#include "run/dialogue.h"
#include "run/file_names.h"
#include "workspace/workspace.h"

namespace docbase {

RunIdentity open_dialogue(RunContext& ctx) {
  ctx.shell.chcp();
  const RunIdentity identity = show_program_identity(ctx);
  show_terms_of_use(ctx, identity.program_name);
  show_font_advice(ctx);
  show_installation_notes(ctx);
  check_required_tools(ctx);
  // The checks passed: the directory is the program's own, and the files
  // held in memory until now go to disk.
  if (ctx.held_files != nullptr) ctx.held_files->commit();
  return identity;
}

std::int64_t make_source_pages(RunContext& ctx) {
  discover_input(ctx);
  reset_htm_in(ctx);
  const std::int64_t file_count = count_input_files(ctx);
  prepare_work_folders(ctx);
  convert_source_pages(ctx, file_count);
  hand_over_source_pages(ctx);
  return file_count;
}

void make_numbered_pages(RunContext& ctx, std::int64_t file_count) {
  write_advertising_page(ctx);
  prepare_page_list(ctx, file_count);
}

std::int64_t make_document_pages(RunContext& ctx, const RunIdentity& identity,
                                 std::int64_t file_count) {
  // The word index flows through memory and a few temporary files within
  // the memory budget.
  WordIndex index = build_word_index(ctx, file_count);
  require_usable_folder(ctx, names::kRecordFolder, FolderUse::write);
  prepare_annotation_stage(ctx, index);
  // What the group pages carry from one group to the next.
  HomeTally tally(index);
  PromotionCount promotion;
  RandomGenerator random;
  const SortedPageList page_list(index.sorted_page_list);
  for (std::int64_t g = 1; g <= index.group_count(); ++g) {
    write_group(ctx, identity, index, g, page_list, tally, promotion, random);
  }
  build_home_index(ctx, index, tally);
  index.close();  // its temporary files go before the clean-up lists files
  return index.group_count();
}

PreparedPages prepare_pages(RunContext& ctx) {
  PreparedPages prepared;
  prepared.identity = open_dialogue(ctx);
  prepared.file_count = make_source_pages(ctx);
  print_invoked_path(ctx);
  remove_leftovers(ctx);
  prepared.identity.destination_address = ask_destination_address(ctx);
  create_output_folders(ctx);
  set_display_parameters(ctx);
  make_numbered_pages(ctx, prepared.file_count);
  return prepared;
}

void run_stages(RunContext& ctx) {
  const PreparedPages prepared = prepare_pages(ctx);
  const std::int64_t group_count =
      make_document_pages(ctx, prepared.identity, prepared.file_count);
  publish_and_clean(ctx, group_count);
}

void run_job(RunContext& ctx, const std::string& destination_address) {
  // The names the pages take from the program's own, as the dialogue
  // settles them; no screen waits without the dialogue.
  RunIdentity identity = show_program_identity(ctx);
  identity.destination_address = destination_address;
  const std::int64_t file_count = make_source_pages(ctx);
  remove_leftovers(ctx);
  create_output_folders(ctx);
  make_numbered_pages(ctx, file_count);
  const std::int64_t group_count = make_document_pages(ctx, identity, file_count);
  publish_and_clean(ctx, group_count);
}

namespace {

// Runs the phases on ctx and turns the way they end into the exit status.
int exit_status_of(Env& env, RunContext& ctx, const std::function<void(RunContext&)>& stages) {
  keep_large_blocks_up_to(ctx.budget.kept_large_blocks());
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
  return 0;  // the phases end the program themselves; a return is a finished run
}

}  // namespace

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
  return exit_status_of(env, ctx, stages);
}

int run_program(Env& env, const BuildSettings& settings, const std::string& invoked_path) {
  return run_with_exit_status(env, settings, invoked_path, run_stages);
}

int build_document_base(Env& env, const BuildSettings& settings, const JobRequest& job) {
  RunContext ctx(env, settings);
  ctx.dialogue = false;
  ctx.progress = job.progress;
  return exit_status_of(env, ctx,
                        [&job](RunContext& c) { run_job(c, job.destination_address); });
}

}  // namespace docbase
