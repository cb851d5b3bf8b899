// Helpers shared by the page tests, on top of the word index tests' ones
// (CR LF text, record lines, the padded line and column texts).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "reference/index/index_test_support.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference::testing {

inline std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text.append(line).append("\r\n");
  return text;
}

// The highlight script's lines with the run's display values ("red",
// "140%"), without the display rule when find_word is off.
inline std::vector<std::string> highlight_script_lines(bool find_word = true) {
  std::vector<std::string> lines = {
      "<script language=\"javascript\">",
      "if (history.length > 0)",
      "{",
      "document.writeln(\"<style type=\\\"text/css\\\">\");",
      "document.writeln(self.location.hash + \" { color: red } \");",
      "document.writeln(self.location.hash + \" { font-size: 140% } \");",
      "document.writeln(self.location.hash + \" { font-weight: bold } \");",
      "document.writeln(self.location.hash + \" { display: inline } \");",
      "document.writeln(\"</style>\");",
      "}",
      "</script>"};
  if (!find_word) lines.erase(lines.begin() + 7);
  return lines;
}

inline std::vector<std::string> read_lines(FileSystem& fs, const std::string& path) {
  return file_lines(fs, path);
}

}  // namespace docbase::reference::testing
