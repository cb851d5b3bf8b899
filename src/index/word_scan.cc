#include "index/word_scan.h"

#include <algorithm>

#include "run/strings.h"

namespace docbase {

namespace {

// The bytes of s from pos on; empty when pos lies outside s.
std::string_view tail(std::string_view s, std::int64_t pos) {
  if (pos < 1 || pos > static_cast<std::int64_t>(s.size())) return {};
  return s.substr(static_cast<std::size_t>(pos - 1));
}

// One block filter (script or style). Returns true when the line is
// rejected because it lies in the block, the closing line included.
bool in_block(bool& open, bool& closed, bool may_open, std::string_view s, std::string_view t,
              std::string_view opening, std::string_view closing) {
  if (!open && !closed && may_open && keyword_is_tag(s, t, opening)) open = true;
  if (open && !closed && keyword_is_tag(s, t, closing)) closed = true;
  if (open && !closed) return true;
  if (open && closed) {
    open = false;
    closed = false;
    return true;
  }
  return false;
}

// A number at the start of text above 2000 marks a link into a long list
// (a navigation or index link) rather than document text.
bool links_far(std::string_view text) { return text_to_number(text) > 2000; }

}  // namespace

bool keyword_is_tag(std::string_view s, std::string_view t, std::string_view keyword) {
  const std::int64_t l = find(1, s, "<");
  const std::int64_t k = find(1, t, keyword);
  if (l < 1 || k < 1 || l >= k) return false;
  // The nearest "<" before the keyword; there is one, since l < k.
  std::int64_t q = k - 1;
  while (q >= 1 && s[static_cast<std::size_t>(q - 1)] != '<') --q;
  for (std::int64_t i = q + 1; i < k; ++i) {
    if (s[static_cast<std::size_t>(i - 1)] != ' ') return false;
  }
  return true;
}

bool accept_line(std::string_view s, std::string_view lowered, ScanState& state,
                 std::vector<TagRange>* ranges) {
  ranges->clear();
  BlockFlags& blocks = state.blocks;

  // 1, 2: script and style blocks. A script tag is recognised in small
  // letters only, a style tag in any case; a line with a style attribute
  // never opens a style block.
  if (in_block(blocks.script_open, blocks.script_closed, true, s, s, "script", "/script")) {
    return false;
  }
  if (in_block(blocks.style_open, blocks.style_closed, !contains(s, "style="), s, lowered, "style",
               "/style")) {
    return false;
  }

  // 3: link numbers. The number is read from the second byte after the
  // quote that follows the equals sign.
  std::int64_t h = find(1, lowered, "href=");
  if (h >= 1) {
    if (links_far(tail(s, h + 7))) return false;
  } else {
    h = find(1, lowered, "href =");
    if (h >= 1 && links_far(tail(s, h + 8))) return false;
  }

  // 4: look-at lines, only when a link follows.
  const std::int64_t a = find(1, lowered, "look_at:");
  if (a >= 1 && a < h) return false;

  // 5: tag ranges, the first one continuing a tag left open.
  const auto n = static_cast<std::int64_t>(s.size());
  std::int64_t from = 1;
  if (state.tag_open) {
    const std::int64_t close = find(1, s, ">");
    if (close == 0) return false;
    ranges->push_back({1, close});
    state.tag_open = false;
    from = close + 1;
  }
  while (true) {
    const std::int64_t open = find(from, s, "<");
    if (open == 0) break;
    const std::int64_t close = find(open + 1, s, ">");
    if (close == 0) {
      ranges->push_back({open, n});
      state.tag_open = true;
      break;
    }
    ranges->push_back({open, close});
    from = close + 1;
  }
  // A line that is nothing but the start of a tag.
  if (state.tag_open && ranges->size() == 1 && ranges->front().start == 1 &&
      ranges->front().end == n) {
    return false;
  }
  return true;
}

void scan_words(std::string_view s, std::string_view lowered, const std::vector<TagRange>& ranges,
                std::vector<WordPiece>* words) {
  words->clear();
  scan_words(s, lowered, ranges, [words](const WordPiece& word) { words->push_back(word); });
}

void scan_words(std::string_view s, std::string_view lowered, const std::vector<TagRange>& ranges,
                const std::function<void(const WordPiece&)>& take_word) {
  WordPiece word;
  const auto n = static_cast<std::int64_t>(s.size());

  // Quote handling and the length limits of a piece taken at position p.
  const auto take = [&](std::int64_t start, std::int64_t length, std::int64_t p) {
    if (length <= 0 || start < 1 || start > n) return;
    std::string_view piece =
        s.substr(static_cast<std::size_t>(start - 1),
                 static_cast<std::size_t>(std::min(length, n - start + 1)));
    std::int64_t column = start;
    if (!piece.empty() && piece.front() == '"') {
      piece.remove_prefix(1);
      ++column;
    }
    if (!piece.empty() && piece.back() == '"') piece.remove_suffix(1);
    if (piece.size() < 3 || piece.size() > kLongestWord) return;
    word.position = p;
    word.column = column;
    word.word.assign(piece);
    std::replace(word.word.begin(), word.word.end(), '"', '\'');
    take_word(word);
  };

  // Case D gives up on the rest of a line whose link opens before the tag.
  const std::int64_t href = find(1, lowered, "href=");

  std::int64_t tag_start = 0, tag_end = 0, cur_blank = 0, prev_blank = 0;
  std::size_t next_range = 0;  // the first range not wholly before p
  for (std::int64_t p = 1; p <= n; ++p) {
    while (next_range < ranges.size() && ranges[next_range].end < p) ++next_range;
    bool range_start = false, range_end = false, in_range = false;
    if (next_range < ranges.size() && ranges[next_range].start <= p) {
      const TagRange& range = ranges[next_range];
      if (range.start < p && p < range.end) continue;
      in_range = true;
      range_start = p == range.start;
      range_end = p == range.end;
    }
    const bool free_blank = !in_range && s[static_cast<std::size_t>(p - 1)] == ' ';

    if (range_start) tag_start = p;
    if (range_end) tag_end = p;
    if (free_blank) cur_blank = p;

    if (free_blank) {
      if (tag_start == 0 && tag_end == 0) take(prev_blank + 1, p - prev_blank - 1, p);  // A
      if (tag_start < tag_end && prev_blank < tag_start) take(tag_end + 1, p - tag_end - 1, p);  // B
      if (tag_start < tag_end && tag_end < prev_blank) take(prev_blank + 1, p - prev_blank - 1, p);  // C
    }
    if (range_start) {
      if (tag_end < p && prev_blank < tag_end && cur_blank < tag_end) {  // D
        if (href >= 1 && href < tag_end) return;
        take(tag_end + 1, p - tag_end - 1, p);
      }
      if (tag_end < cur_blank && cur_blank < p) take(cur_blank + 1, p - cur_blank - 1, p);  // E
    }
    if (p == n) {
      if (cur_blank < tag_start && tag_start < tag_end) take(tag_end + 1, n - tag_end, p);  // F
      if (tag_end < cur_blank && cur_blank < n) take(cur_blank + 1, n - cur_blank, p);  // G
      if (tag_start == 0 && tag_end == 0 && cur_blank == 0 && prev_blank == 0) take(1, n, p);  // H
    }

    if (free_blank) prev_blank = cur_blank;
  }
}

}  // namespace docbase
