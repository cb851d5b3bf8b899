// Small random text collections for the differential test. Each is made to
// meet the index's quirks: word ids and page names inside words, link
// numbers around 2000, tags across lines, script and style blocks, quotes,
// commas and "&nbsp;" in words, letter case, UTF-8, tabs and lone CRs, long
// lines, repeated words, pages without words and words of the advertising
// page. A few hold words near the word-length limit or a line of more than
// a million bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace docbase::differential {

struct Text {
  std::string name;
  std::string contents;
};

struct Collection {
  std::vector<Text> texts;  // the files of txt_in
  std::string input;        // standard input: the destination line
  std::string traits;       // what the collection was made to meet, for messages
  bool rare = false;        // long words or a long line: must reach the document base
};

// The same seed and number give the same collection on every machine.
Collection make_collection(std::uint64_t seed, int number);

}  // namespace docbase::differential
