// Annotated pages, key-word index pages, search pages, the content list and
// the home index, written from the word index.
#pragma once

#include <cstdint>

#include "index/word_index.h"
#include "run/context.h"

namespace docbase {

// "processed 50%" and the wrd_24 folder.
void prepare_annotation_stage(RunContext& ctx, const WordIndex& index);
// The annotated pages of group g (1-based).
void annotate_group(RunContext& ctx, const WordIndex& index, std::int64_t g);
// i_G.htm, files_list.htm and s_G.htm.
void index_group(RunContext& ctx, const WordIndex& index, std::int64_t g);
// "processed 60%" to "processed 80%": index.htm.
void build_home_index(RunContext& ctx, const WordIndex& index);

}  // namespace docbase
