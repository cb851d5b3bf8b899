// The pages written from the word index's files: annotated pages, key-word
// index pages, search pages and the home index. The content list is the
// program's own, written from the sorted page list file.
#pragma once

#include <cstdint>

#include "pages/keyword_index.h"
#include "platform/random.h"
#include "run/context.h"
#include "run/identity.h"

namespace docbase::reference {

// "processed 50%" and the wrd_24 folder.
void prepare_annotation_stage(RunContext& ctx);
// The annotated pages of group g.
void annotate_group(RunContext& ctx, std::int64_t g);
// i_G.htm, files_list.htm and s_G.htm, with the promotion count and the
// random sequence that run on from group to group.
void index_group(RunContext& ctx, const RunIdentity& identity, std::int64_t g,
                 PromotionCount& promotion, RandomGenerator& random);
// "processed 60%" to "processed 80%": index.htm.
void build_home_index(RunContext& ctx);

}  // namespace docbase::reference
