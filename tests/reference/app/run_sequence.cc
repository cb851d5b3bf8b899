#include "reference/app/run_sequence.h"

#include "app/run_sequence.h"
#include "publish/publish.h"
#include "reference/index/index.h"
#include "reference/pages/pages.h"

namespace docbase::reference {

void run_stages(RunContext& ctx) {
  // Everything up to the numbered pages is the program's.
  prepare_pages(ctx);
  // The word index and the pages as files in the working directory.
  extract_words(ctx);
  number_words(ctx);
  form_page_groups(ctx);
  collect_group_lists(ctx);
  write_group_records(ctx);
  prepare_annotation_stage(ctx);
  for (std::int64_t g = 1; g <= ctx.group_count; ++g) {
    annotate_group(ctx, g);
    index_group(ctx, g);
  }
  build_home_index(ctx);
  // Publication and clean-up are the program's again.
  publish_and_clean(ctx);
}

}  // namespace docbase::reference
