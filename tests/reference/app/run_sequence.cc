#include "reference/app/run_sequence.h"

#include "app/run_sequence.h"
#include "publish/publish.h"
#include "reference/index/index.h"
#include "reference/pages/pages.h"

namespace docbase::reference {

void run_stages(RunContext& ctx) {
  // Everything up to the numbered pages is the program's.
  const PreparedPages prepared = prepare_pages(ctx);
  // The word index and the pages as files in the working directory.
  extract_words(ctx);
  number_words(ctx);
  const std::int64_t group_count = form_page_groups(ctx, prepared.file_count);
  collect_group_lists(ctx, group_count);
  write_group_records(ctx, group_count);
  prepare_annotation_stage(ctx);
  // What the key-word and search pages carry from one group to the next.
  PromotionCount promotion;
  RandomGenerator random;
  for (std::int64_t g = 1; g <= group_count; ++g) {
    annotate_group(ctx, g);
    index_group(ctx, prepared.identity, g, promotion, random);
  }
  build_home_index(ctx);
  // Publication and clean-up are the program's again.
  publish_and_clean(ctx, group_count);
}

}  // namespace docbase::reference
