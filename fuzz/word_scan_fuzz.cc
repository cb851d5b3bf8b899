// The word scan of one page: any bytes, cut into lines, go through the line
// filters and the scan as one page does.
//
// Every tag range lies inside its line, in order, without overlap, from a
// "<" to a ">" (or the line's end). Every word lies inside its line, outside
// every range, holds no blank and no double quote, has 3 to 4096 bytes and
// is the line's bytes at its column with inner quotes made apostrophes;
// the words of a line follow each other without overlap, each taken at a
// position of its own, at or after its last byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "index/word_scan.h"
#include "run/strings.h"

namespace docbase::fuzz {
namespace {

void check_ranges(std::string_view s, const std::vector<TagRange>& ranges, bool continued) {
  const auto n = static_cast<std::int64_t>(s.size());
  std::int64_t previous_end = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const TagRange& r = ranges[i];
    require(r.start > previous_end && r.start <= r.end && r.end <= n,
            "tag ranges lie inside the line, in order, without overlap");
    const bool continues_a_tag = continued && i == 0;
    require(continues_a_tag ? r.start == 1 : s[static_cast<std::size_t>(r.start - 1)] == '<',
            "a tag range starts at a \"<\"");
    require(s[static_cast<std::size_t>(r.end - 1)] == '>' || (r.end == n && i + 1 == ranges.size()),
            "a tag range ends at a \">\", or at the line's end when it is the last");
    previous_end = r.end;
  }
}

void check_words(std::string_view s, const std::vector<TagRange>& ranges,
                 const std::vector<WordPiece>& words) {
  const auto n = static_cast<std::int64_t>(s.size());
  std::int64_t previous_end = 0;
  std::int64_t previous_position = 0;
  for (const WordPiece& w : words) {
    const auto size = static_cast<std::int64_t>(w.word.size());
    const std::int64_t end = w.column + size - 1;
    require(w.word.size() >= 3 && w.word.size() <= kLongestWord, "a word has 3 to 4096 bytes");
    require(w.column >= 1 && end <= n, "every word lies inside its line");
    require(w.column > previous_end, "the words of a line do not overlap");
    require(w.position > previous_position, "one word at most is taken at a position");
    require(w.position >= end && w.position <= n, "a word is taken at or after its last byte");
    std::string bytes(s.substr(static_cast<std::size_t>(w.column - 1), w.word.size()));
    for (char& c : bytes) {
      if (c == '"') c = '\'';
    }
    require(bytes == w.word, "a word is the line's bytes at its column, quotes made apostrophes");
    require(w.word.find_first_of(" \"") == std::string::npos, "a word holds no blank or quote");
    for (const TagRange& r : ranges) {
      require(end < r.start || w.column > r.end, "no word reaches into a tag range");
    }
    previous_end = end;
    previous_position = w.position;
  }
}

}  // namespace
}  // namespace docbase::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace docbase;
  using namespace docbase::fuzz;
  const std::string_view page(reinterpret_cast<const char*>(bytes), size);

  ScanState state;
  std::vector<TagRange> ranges;
  std::vector<WordPiece> words;
  std::size_t start = 0;
  while (start <= page.size()) {
    const std::size_t end = std::min(page.find_first_of("\r\n", start), page.size());
    const std::string_view line = page.substr(start, end - start);
    start = end + 1;
    const std::string lowered = lower(line);
    const bool continued = state.tag_open;
    if (!accept_line(line, lowered, state, &ranges)) continue;
    check_ranges(line, ranges, continued);
    require(state.tag_open == (!ranges.empty() && line[static_cast<std::size_t>(ranges.back().end - 1)] != '>'),
            "a tag stays open past the line exactly when its range has no \">\"");
    scan_words(line, lowered, ranges, &words);
    check_words(line, ranges, words);
  }
  return 0;
}
