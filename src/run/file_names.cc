#include "run/file_names.h"

namespace docbase::names {

namespace {
constexpr std::string_view kTemporarySuffix = ":tmp";
}  // namespace

std::string temporary_file(std::uint64_t number) {
  return "docbase_" + std::to_string(number) + std::string(kTemporarySuffix);
}

bool is_temporary_file(std::string_view name) { return name.ends_with(kTemporarySuffix); }

std::string keyword_index_page(std::int64_t group) { return "i_" + std::to_string(group) + ".htm"; }

std::string search_page(std::int64_t group) { return "s_" + std::to_string(group) + ".htm"; }

}  // namespace docbase::names
