#include "run/file_names.h"

namespace docbase::names {

std::string keyword_index_page(std::int64_t group) { return "i_" + std::to_string(group) + ".htm"; }

std::string search_page(std::int64_t group) { return "s_" + std::to_string(group) + ".htm"; }

}  // namespace docbase::names
