// Helpers shared by the page tests: CR LF text, record lines and the
// padded line and column texts of the word lists.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::testing {

// The lines, each ended by CR LF, as the program writes them.
inline std::string crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line).append("\r\n");
  }
  return text;
}

inline std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text.append(line).append("\r\n");
  return text;
}

// One quoted-field record line.
inline std::string record(std::initializer_list<std::string_view> fields) {
  std::string text;
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) text += ',';
    text.append("\"").append(field).append("\"");
    first = false;
  }
  return text + "\r\n";
}

// The fixed-width line and column texts.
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

inline std::string line_text(int n) { return pad_left(n, 10); }
inline std::string column_text(int n) { return pad_left(n, 6); }

inline std::vector<std::string> read_lines(FileSystem& fs, const std::string& path) {
  TextReader reader(fs, path);
  std::vector<std::string> lines;
  while (!reader.at_end()) lines.push_back(reader.read_line());
  return lines;
}

}  // namespace docbase::testing
