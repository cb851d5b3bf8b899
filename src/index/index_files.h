// Small pieces the word index shares: maps keyed by text, and record lines
// built and split in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>


namespace docbase {

// Lets sets and maps keyed by std::string be searched with a string_view.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// Appends a record line, exactly as TextWriter::write_record writes it:
// each field in double quotes, commas between, CR LF after.
void append_record_line(std::string& out, std::initializer_list<std::string_view> fields);

// The fields of one record line, read by the field rules of the record
// files (blanks and tabs skipped before a field, a quoted field up to its
// closing quote, an unquoted one up to a comma). Fields of the lines the
// index writes never exceed the field limit, so it is not applied here.
std::vector<std::string_view> split_record_line(std::string_view line);

}  // namespace docbase
