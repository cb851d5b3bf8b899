#include "index/word_scan.h"

#include <algorithm>
#include <cstring>

#include "run/strings.h"

namespace docbase {

namespace {

// One block filter (script or style). Returns true when the line is
// rejected because it lies in the block, the closing line included.
bool in_block(bool& open, bool& closed, bool may_open, bool opens, bool closes) {
  if (!open && !closed && may_open && opens) open = true;
  if (open && !closed && closes) closed = true;
  if (open && !closed) return true;
  if (open && closed) {
    open = false;
    closed = false;
    return true;
  }
  return false;
}

// The first occurrence of a keyword is a tag name when it stands right
// after a "<", or after a "<" and blanks.
bool counts_as_tag(const FirstMatch& keyword, const TagNameMatch& tag) {
  return keyword.position() > 0 && keyword.position() == tag.position();
}

// Feeds a number that starts offset bytes after a match (once that has been
// found) with the part of the piece at or after it; read: the number has
// ended.
void read_number(const FirstMatch& match, std::int64_t offset, std::string_view piece,
                 std::int64_t start, NumberReader& number, bool& read) {
  if (match.position() == 0 || read) return;
  const std::int64_t from = match.position() + offset;
  const std::int64_t skip = std::max<std::int64_t>(from - start, 0);
  if (skip >= static_cast<std::int64_t>(piece.size())) return;
  read = !number.feed(piece.substr(static_cast<std::size_t>(skip)));
}

// A number at the start of text above 2000 marks a link into a long list
// (a navigation or index link) rather than document text.
bool links_far(const NumberReader& number) { return number.value() > 2000; }

}  // namespace

TagRangeWalker::TagRangeWalker(bool continues_tag)
    : inside_(continues_tag),
      start_(continues_tag ? 1 : 0),
      count_(continues_tag ? 1 : 0),
      first_start_(continues_tag ? 1 : 0) {}

void TagRangeWalker::walk(std::string_view piece, std::int64_t start, bool last,
                          std::vector<TagRange>* met) {
  if (met != nullptr) met->clear();
  const char* data = piece.data();
  const std::size_t size = piece.size();
  std::size_t i = 0;
  while (true) {
    if (!inside_) {
      const void* lt = i < size ? std::memchr(data + i, '<', size - i) : nullptr;
      if (lt == nullptr) return;
      const auto at = static_cast<std::size_t>(static_cast<const char*>(lt) - data);
      inside_ = true;
      start_ = start + static_cast<std::int64_t>(at);
      if (count_++ == 0) first_start_ = start_;
      i = at + 1;
    }
    // The range's end: the first ">" from its start on (its "<" is none).
    const void* gt = i < size ? std::memchr(data + i, '>', size - i) : nullptr;
    if (gt == nullptr) {
      // Open at the line's end, it ends at the last position there.
      const std::int64_t end = last ? start + static_cast<std::int64_t>(size) - 1 : kBeyond;
      if (met != nullptr) met->push_back({start_, end});
      return;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(gt) - data);
    if (met != nullptr) met->push_back({start_, start + static_cast<std::int64_t>(at)});
    inside_ = false;
    i = at + 1;
  }
}

LineLook::LineLook(bool continues_tag) : ranges_(continues_tag) {}

void LineLook::look(std::string_view piece, std::string_view lowered, std::int64_t start) {
  // Script tags in small letters only, style tags in any case; the style
  // attribute as written.
  for (FirstMatch* match : {&script_, &end_script_, &style_attribute_}) match->look(piece, start);
  script_tag_.look(piece, start);
  end_script_tag_.look(piece, start);
  for (FirstMatch* match : {&style_, &end_style_, &href_, &href_blank_, &look_at_}) {
    match->look(lowered, start);
  }
  style_tag_.look(lowered, start);
  end_style_tag_.look(lowered, start);
  read_number(href_, 7, piece, start, href_number_, href_number_read_);
  read_number(href_blank_, 8, piece, start, href_blank_number_, href_blank_number_read_);
  ranges_.walk(piece, start, false, nullptr);
}

bool LineLook::accept(ScanState& state) const {
  BlockFlags& blocks = state.blocks;

  // Script and style blocks. A line with a style attribute never
  // opens a style block.
  if (in_block(blocks.script_open, blocks.script_closed, true,
               counts_as_tag(script_, script_tag_), counts_as_tag(end_script_, end_script_tag_))) {
    return false;
  }
  if (in_block(blocks.style_open, blocks.style_closed, style_attribute_.position() == 0,
               counts_as_tag(style_, style_tag_), counts_as_tag(end_style_, end_style_tag_))) {
    return false;
  }

  // Link numbers.
  std::int64_t h = href_.position();
  if (h >= 1) {
    if (links_far(href_number_)) return false;
  } else {
    h = href_blank_.position();
    if (h >= 1 && links_far(href_blank_number_)) return false;
  }

  // Look-at lines, only when a link follows.
  const std::int64_t a = look_at_.position();
  if (a >= 1 && a < h) return false;

  // Tag ranges. A tag left open runs on into the next line. A line that
  // is nothing but the start of a tag is rejected, and so is a line that
  // continues an open tag without closing it.
  state.tag_open = ranges_.inside();
  return !(ranges_.inside() && ranges_.count() == 1 && ranges_.first_start() == 1);
}

WordScanner::WordScanner(bool continues_tag, std::int64_t href, std::int64_t length)
    : ranges_(continues_tag), href_(href), length_(length) {}

// Quote handling and the length limits of the piece (start, length) taken
// at position p. The piece is the run of bytes that ends at p - 1, or at
// the line's end: every case takes the bytes after the last free blank or
// range before it.
void WordScanner::take(std::string_view piece, std::int64_t piece_start, std::int64_t start,
                       std::int64_t length, std::int64_t p,
                       const std::function<void(const WordPiece&)>& take_word) {
  if (length <= 0 || start < 1 || start > length_) return;
  // Longer than a word with two quotes: dropped whatever it holds.
  if (length > static_cast<std::int64_t>(kLongestWord) + 2) return;
  std::string_view bytes;
  if (start >= piece_start) {
    bytes = piece.substr(static_cast<std::size_t>(start - piece_start),
                         static_cast<std::size_t>(length));
  } else {
    joined_.assign(run_).append(piece.substr(0, static_cast<std::size_t>(start + length - piece_start)));
    bytes = joined_;
  }
  std::int64_t column = start;
  if (!bytes.empty() && bytes.front() == '"') {
    bytes.remove_prefix(1);
    ++column;
  }
  if (!bytes.empty() && bytes.back() == '"') bytes.remove_suffix(1);
  if (bytes.size() < 3 || bytes.size() > kLongestWord) return;
  word_.position = p;
  word_.column = column;
  word_.word.assign(bytes);
  std::replace(word_.word.begin(), word_.word.end(), '"', '\'');
  take_word(word_);
}

bool WordScanner::scan(std::string_view piece,
                       const std::function<void(const WordPiece&)>& take_word) {
  if (given_up_ || piece.empty()) return !given_up_;
  const std::int64_t first = scanned_ + 1;
  const std::int64_t last = scanned_ + static_cast<std::int64_t>(piece.size());
  const std::int64_t n = length_;
  scanned_ = last;
  ranges_.walk(piece, first, last == n, &met_);
  std::int64_t& tag_start = tag_start_;
  std::int64_t& tag_end = tag_end_;
  std::int64_t& cur_blank = cur_blank_;
  std::int64_t& prev_blank = prev_blank_;
  const auto cut = [&](std::int64_t start, std::int64_t length, std::int64_t p) {
    take(piece, first, start, length, p, take_word);
  };

  std::size_t next_range = 0;  // the first range not wholly before p
  for (std::int64_t p = first; p <= last; ++p) {
    while (next_range < met_.size() && met_[next_range].end < p) ++next_range;
    bool range_start = false, range_end = false, in_range = false;
    if (next_range < met_.size() && met_[next_range].start <= p) {
      const TagRange& range = met_[next_range];
      if (range.start < p && p < range.end) {
        // Nothing happens inside a range: on to its end.
        p = std::min(range.end, last + 1) - 1;
        continue;
      }
      in_range = true;
      range_start = p == range.start;
      range_end = p == range.end;
    }
    const bool free_blank = !in_range && piece[static_cast<std::size_t>(p - first)] == ' ';
    if (!in_range && !free_blank && p < n) {
      // Nothing happens inside a word: on to the next blank, tag or the
      // line's last byte, whichever comes first.
      std::int64_t stop = std::min(last, n - 1);
      if (next_range < met_.size()) stop = std::min(stop, met_[next_range].start - 1);
      const char* from = piece.data() + (p - first);
      const char* blank = find_either(from, from + (stop - p + 1), ' ', ' ');
      p += blank - from - 1;
      continue;
    }

    if (range_start) tag_start = p;
    if (range_end) tag_end = p;
    if (free_blank) cur_blank = p;

    if (free_blank) {
      // A blank ends the word since the blank before it, on a line with
      // no tag yet or when a tag came before that blank; and the word since
      // the last tag when a blank came before that tag.
      if (tag_start == 0 && tag_end == 0) cut(prev_blank + 1, p - prev_blank - 1, p);
      if (tag_start < tag_end && prev_blank < tag_start) cut(tag_end + 1, p - tag_end - 1, p);
      if (tag_start < tag_end && tag_end < prev_blank) cut(prev_blank + 1, p - prev_blank - 1, p);
    }
    if (range_start) {
      // A tag ends the text between the tag before it and itself when no
      // blank lies between them (the rest of the line is given up when an
      // "href=" came before that text), and the word since a blank that
      // followed the tag before.
      if (tag_end < p && prev_blank < tag_end && cur_blank < tag_end) {
        if (href_ >= 1 && href_ < tag_end) {
          given_up_ = true;
          return false;
        }
        cut(tag_end + 1, p - tag_end - 1, p);
      }
      if (tag_end < cur_blank && cur_blank < p) cut(cur_blank + 1, p - cur_blank - 1, p);
    }
    if (p == n) {
      // The line's end ends the text after its last tag or its last blank,
      // whichever came later, and a line without either is one word.
      if (cur_blank < tag_start && tag_start < tag_end) cut(tag_end + 1, n - tag_end, p);
      if (tag_end < cur_blank && cur_blank < n) cut(cur_blank + 1, n - cur_blank, p);
      if (tag_start == 0 && tag_end == 0 && cur_blank == 0 && prev_blank == 0) cut(1, n, p);
    }

    if (free_blank) prev_blank = cur_blank;
    if (in_range || free_blank) run_start_ = p + 1;
  }

  // A run that goes on into the next piece keeps its first bytes.
  const bool in_tag = !met_.empty() && met_.back().end > last;
  if (!in_tag && run_start_ <= last) {
    constexpr std::size_t kKept = kLongestWord + 2;
    if (run_start_ >= first) run_.clear();
    const std::string_view rest = piece.substr(static_cast<std::size_t>(std::max(run_start_, first) - first));
    run_.append(rest.substr(0, kKept - std::min(kKept, run_.size())));
  }
  return true;
}

bool keyword_is_tag(std::string_view /*s*/, std::string_view t, std::string_view keyword) {
  // "<" and blanks are the same bytes in s and in its lower-cased form.
  FirstMatch first(keyword);
  TagNameMatch tag(keyword);
  first.look(t, 1);
  tag.look(t, 1);
  return counts_as_tag(first, tag);
}

bool accept_line(std::string_view s, std::string_view lowered, ScanState& state,
                 std::vector<TagRange>* ranges) {
  const bool continues_tag = state.tag_open;
  LineLook look(continues_tag);
  look.look(s, lowered, 1);
  ranges->clear();
  if (!look.accept(state)) return false;
  TagRangeWalker(continues_tag).walk(s, 1, true, ranges);
  return true;
}

void scan_words(std::string_view s, std::string_view lowered, const std::vector<TagRange>& ranges,
                std::vector<WordPiece>* words) {
  words->clear();
  scan_words(s, lowered, ranges, [words](const WordPiece& word) { words->push_back(word); });
}

void scan_words(std::string_view s, std::string_view lowered, const std::vector<TagRange>& ranges,
                const std::function<void(const WordPiece&)>& take_word) {
  // A line that continues a tag has a first range at position 1 that does
  // not start at a "<" (one that does is the same range either way).
  const bool continues_tag =
      !ranges.empty() && ranges.front().start == 1 && !s.empty() && s.front() != '<';
  WordScanner scanner(continues_tag, find(1, lowered, "href="), static_cast<std::int64_t>(s.size()));
  scanner.scan(s, take_word);
}

}  // namespace docbase
