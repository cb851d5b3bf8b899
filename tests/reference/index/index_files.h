// Small pieces the word index stages share: file names, record lines built
// in memory, and a copy that stops the run when it fails.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/env.h"

namespace docbase::reference {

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

// prefix + G + ".txt", G in decimal ("wrd_11_" and 3 give wrd_11_3.txt).
std::string numbered_file(std::string_view prefix, std::int64_t number);

// Appends a record line, exactly as TextWriter::write_record writes it:
// each field in double quotes, commas between, CR LF after.
void append_record_line(std::string& out, std::initializer_list<std::string_view> fields);

// The fields of one record line, read by the field rules of the record
// files (blanks and tabs skipped before a field, a quoted field up to its
// closing quote, an unquoted one up to a comma). Fields of the lines the
// index writes never exceed the field limit, so it is not applied here.
std::vector<std::string_view> split_record_line(std::string_view line);

// Copies a file over another; a copy that fails is a failed write and stops
// the run.
void copy_or_fail(FileSystem& fs, std::string_view from, std::string_view to);

}  // namespace docbase::reference
