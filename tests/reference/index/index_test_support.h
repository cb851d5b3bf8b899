// Helpers shared by the word index tests: expected file texts, records, and
// the stages' working files read back.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "reference/index/index_files.h"
#include "platform/env.h"
#include "run/strings.h"
#include "run/text_files.h"
#include "support/test_env.h"

namespace docbase::reference::testing {

// The shared test environment (TestEnv, TempDir) keeps serving here.
using namespace ::docbase::testing;

// The lines, each ended by CR LF.
inline std::string crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// One record line as the record files hold it, with its CR LF.
inline std::string record(std::initializer_list<std::string_view> fields) {
  std::string line;
  append_record_line(line, fields);
  return line;
}

// Every line of a file (none when it is missing).
inline std::vector<std::string> file_lines(FileSystem& fs, std::string_view path) {
  std::vector<std::string> lines;
  TextReader reader(fs, path);
  while (!reader.at_end()) lines.push_back(reader.read_line());
  return lines;
}

// Every record of a file, n fields each.
inline std::vector<std::vector<std::string>> file_records(FileSystem& fs, std::string_view path,
                                                           std::size_t n) {
  std::vector<std::vector<std::string>> records;
  TextReader reader(fs, path);
  while (!reader.at_end()) records.push_back(reader.read_record(n));
  return records;
}

// Line and column texts as the occurrence records carry them.
inline std::string line_text(std::int64_t n) { return pad_left(n, 10); }
inline std::string column_text(std::int64_t n) { return pad_left(n, 6); }

}  // namespace docbase::reference::testing
