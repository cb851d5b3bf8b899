// Helpers shared by the reference's tests: the program's page test helpers
// (CR LF text, record lines, the padded line and column texts, the
// highlight script's lines) and the stages' working files read back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pages/pages_test_support.h"
#include "platform/env.h"
#include "reference/index/record_files.h"
#include "run/text_files.h"
#include "support/test_env.h"

namespace docbase::reference::testing {

// The shared test environment and helpers keep serving here.
using namespace ::docbase::testing;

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
  RecordReader reader(fs, path);
  while (!reader.at_end()) records.push_back(reader.read_record(n));
  return records;
}

}  // namespace docbase::reference::testing
