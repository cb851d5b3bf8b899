// The word scan of one page: any bytes, cut into lines, go through the line
// filters and the scan as one page does.
//
// Every tag range lies inside its line, in order, without overlap, from a
// "<" to a ">" (or the line's end). Every word lies inside its line, outside
// every range, holds no blank and no double quote, has 3 to 4096 bytes and
// is the line's bytes at its column with inner quotes made apostrophes;
// the words of a line follow each other without overlap, each taken at a
// position of its own, at or after its last byte. And the words are exactly
// those that the runs between blanks, tags and line ends give, worked out
// here run by run rather than position by position as the scan does. A
// line given in pieces of any size is accepted, and gives its words, as
// the whole line is.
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

// The words of an accepted line as the scan works out in effect: every run
// of bytes between free blanks, tag ranges and the line's ends, after quote
// handling, of 3 to 4096 bytes, taken at the position after its last byte
// (the last position for a run that ends the line). Not taken are a run
// from the line's start to a tag, a run before a "<" on the line's last
// byte, and, after a tag continued from the line before whose ">" is the
// line's first byte, the runs up to the next tag that end at a free blank,
// and one that follows it directly to the line's end. A line whose "href="
// comes before the end of a tag that is followed directly by the next one
// (or by a run ending there) is given up from that run on.
std::vector<WordPiece> words_in_effect(std::string_view s, std::string_view lowered,
                                       const std::vector<TagRange>& ranges) {
  const auto n = static_cast<std::int64_t>(s.size());
  std::vector<int> range_at(static_cast<std::size_t>(n) + 2, -1);
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    for (std::int64_t p = ranges[k].start; p <= ranges[k].end; ++p) {
      range_at[static_cast<std::size_t>(p)] = static_cast<int>(k);
    }
  }
  const auto in_range = [&](std::int64_t p) { return range_at[static_cast<std::size_t>(p)] >= 0; };
  const auto range_index = [&](std::int64_t p) {
    return static_cast<std::size_t>(range_at[static_cast<std::size_t>(p)]);
  };
  const std::int64_t href = find(1, lowered, "href=");
  const auto gives_up_after = [&](std::int64_t tag_end) { return href >= 1 && href < tag_end; };

  std::vector<WordPiece> words;
  bool after_lone_close = false;
  std::int64_t p = 1;
  while (p <= n) {
    if (in_range(p)) {
      const std::size_t k = range_index(p);
      if (k > 0 && p == ranges[k - 1].end + 1 && ranges[k].end > p && gives_up_after(p - 1)) {
        return words;
      }
      after_lone_close = k == 0 && ranges[k].start == 1 && ranges[k].end == 1;
      p = ranges[k].end + 1;
      continue;
    }
    if (s[static_cast<std::size_t>(p - 1)] == ' ') {
      ++p;
      continue;
    }
    const std::int64_t a = p;
    while (p <= n && !in_range(p) && s[static_cast<std::size_t>(p - 1)] != ' ') ++p;
    const std::int64_t b = p - 1;
    const bool after_tag = a > 1 && in_range(a - 1);
    if (p <= n && in_range(p)) {
      const bool lone_open_at_end = ranges[range_index(p)].start == n;
      if (a == 1 || lone_open_at_end) continue;
      if (after_tag && gives_up_after(a - 1)) return words;
    } else if (after_lone_close && (p <= n || after_tag)) {
      continue;
    }
    std::string_view piece =
        s.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
    std::int64_t column = a;
    if (piece.front() == '"') {
      piece.remove_prefix(1);
      ++column;
    }
    if (!piece.empty() && piece.back() == '"') piece.remove_suffix(1);
    if (piece.size() < 3 || piece.size() > kLongestWord) continue;
    std::string word(piece);
    for (char& c : word) {
      if (c == '"') c = '\'';
    }
    words.push_back({b == n ? n : b + 1, column, word});
  }
  return words;
}

// The filters and the scan on the line in pieces of the given size: false
// for a rejected line.
bool scan_in_pieces(std::string_view line, std::size_t size, ScanState& state,
                    std::vector<WordPiece>* words) {
  const bool continues_tag = state.tag_open;
  LineLook look(continues_tag);
  for (std::size_t from = 0; from < line.size(); from += size) {
    const std::string_view piece = line.substr(from, size);
    look.look(piece, lower(piece), static_cast<std::int64_t>(from) + 1);
  }
  words->clear();
  if (!look.accept(state)) return false;
  WordScanner scanner(continues_tag, look.href(), static_cast<std::int64_t>(line.size()));
  for (std::size_t from = 0; from < line.size(); from += size) {
    if (!scanner.scan(line.substr(from, size), [words](const WordPiece& w) { words->push_back(w); })) {
      break;
    }
  }
  return true;
}

bool same_words(const std::vector<WordPiece>& x, const std::vector<WordPiece>& y) {
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].position != y[i].position || x[i].column != y[i].column || x[i].word != y[i].word) {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace docbase::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace docbase;
  using namespace docbase::fuzz;
  const std::string_view page(reinterpret_cast<const char*>(bytes), size);

  ScanState state;
  ScanState state_in_pieces;
  const std::size_t piece = 1 + (page.empty() ? 0 : static_cast<unsigned char>(page[0]) % 13);
  std::vector<TagRange> ranges;
  std::vector<WordPiece> words;
  std::vector<WordPiece> words_in_pieces;
  std::size_t start = 0;
  while (start <= page.size()) {
    const std::size_t end = std::min(page.find_first_of("\r\n", start), page.size());
    const std::string_view line = page.substr(start, end - start);
    start = end + 1;
    const std::string lowered = lower(line);
    const bool continued = state.tag_open;
    const bool accepted_in_pieces = scan_in_pieces(line, piece, state_in_pieces, &words_in_pieces);
    const bool accepted = accept_line(line, lowered, state, &ranges);
    require(accepted == accepted_in_pieces && state.tag_open == state_in_pieces.tag_open,
            "a line in pieces is accepted as the whole line is");
    if (!accepted) continue;
    check_ranges(line, ranges, continued);
    require(state.tag_open ==
                (!ranges.empty() && line[static_cast<std::size_t>(ranges.back().end - 1)] != '>'),
            "a tag stays open past the line exactly when its range has no \">\"");
    scan_words(line, lowered, ranges, &words);
    check_words(line, ranges, words);
    require(same_words(words, words_in_effect(line, lowered, ranges)),
            "the words are the runs between blanks, tags and line ends, as the scan takes them");
    require(same_words(words, words_in_pieces), "a line in pieces gives the words of the whole");
  }
  return 0;
}
