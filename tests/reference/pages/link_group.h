// The records of a group record file and the hidden link group written
// after each word element of an annotated page.
#pragma once

#include <cstdint>
#include <string>

#include "reference/index/record_files.h"
#include "run/context.h"
#include "run/text_files.h"

namespace docbase::reference {

// One record of a group record file.
struct GroupRecord {
  std::string page;
  std::string line;
  std::string column;
  std::string word;
  std::string word_id;
  std::string occurrence;
  std::string next_page;
};

GroupRecord read_group_record(RecordReader& file);

// The hidden span after a word element, and the occurrence's anchor;
// nothing with find_word off or for the word "Pages_list". last_on_page is
// the last occurrence of the record's word on the current page.
void write_link_group(RunContext& ctx, TextWriter& page, const GroupRecord& record,
                      std::int64_t group, std::int64_t last_on_page);

}  // namespace docbase::reference
