/*
 * Reads lines in pieces and searches them without needing a whole line in memory. TwoPassReader
 * gives each line twice, first through look and then through use: a short line is replayed from
 * its buffer, a long one is read again through a second reader. FirstMatch and TagNameMatch carry
 * their state from piece to piece, so they need the pieces of a line in order. They take position
 * 0 as not found, so positions must count from 1.
 */
#include "run/line_pieces.h"

#include <algorithm>
#include <cstring>

#include "run/strings.h"

namespace docbase {

TwoPassReader::TwoPassReader(FileSystem& fs, std::string_view path, std::size_t piece,
                             std::size_t kept)
    : fs_(fs), path_(path), piece_size_(piece), kept_size_(std::max(kept, piece)), first_(fs, path) {}

bool TwoPassReader::next_line() {
  // The rest of the current line is read first, so that first_ stands at the start of the next one
  // when its offset is taken.
  std::string_view rest;
  while (look(&rest)) {
  }
  length_ = 0;
  kept_.clear();
  long_ = false;
  used_ = 0;
  if (first_.at_end()) return false;  // no line: both passes are over at once
  line_start_ = first_.offset();
  looked_ = false;
  used_all_ = false;
  return true;
}

// The piece is a view into kept_, so it is valid only until a later call changes that buffer.
bool TwoPassReader::look(std::string_view* piece) {
  while (!looked_) {
    // A line too long to keep lends the buffer to each piece in turn.
    if (long_) kept_.clear();
    const std::size_t before = kept_.size();
    looked_ = first_.read_line_piece(kept_, piece_size_);
    const std::size_t got = kept_.size() - before;
    length_ += got;
    // A line is long only if it is still unfinished when the buffer reaches its limit. With 8
    // bytes kept, the eighth byte sets long_ and the next read clears the buffer.
    if (!looked_ && kept_.size() >= kept_size_) long_ = true;
    if (got > 0) {
      *piece = std::string_view(kept_).substr(before);
      return true;
    }
  }
  return false;
}

bool TwoPassReader::use(std::string_view* piece) {
  std::string_view unseen;
  // The first pass has to finish before the second starts, since only then is it settled whether
  // kept_ holds the whole line.
  while (look(&unseen)) {
  }
  if (!long_) {
    if (used_ >= kept_.size()) return false;
    *piece = std::string_view(kept_).substr(used_, piece_size_);
    used_ += piece->size();
    return true;
  }
  if (used_ == 0) {
    // The line again, from its file.
    if (second_ == nullptr) second_ = std::make_unique<TextReader>(fs_, path_);
    // The second reader only moves forward; this skips whatever lies between its last stop and
    // this line, including lines replayed from memory.
    second_->skip_bytes(line_start_ - second_->offset());
  }
  while (!used_all_) {
    second_piece_.clear();
    used_all_ = second_->read_line_piece(second_piece_, piece_size_);
    used_ += second_piece_.size();
    if (!second_piece_.empty()) {
      *piece = second_piece_;
      return true;
    }
  }
  return false;
}

void FirstMatch::look(std::string_view piece, std::int64_t start) {
  const std::size_t m = pattern_.size();
  if (position_ != 0 || m == 0 || piece.empty()) return;
  if (!tail_.empty()) {
    // A match that begins before the piece and ends in it.
    joint_.assign(tail_).append(piece.substr(0, m - 1));
    const std::size_t at = joint_.find(pattern_);
    if (at != std::string::npos) {
      position_ = start - static_cast<std::int64_t>(tail_.size()) + static_cast<std::int64_t>(at);
      return;
    }
  }
  const std::size_t at = piece.find(pattern_);
  if (at != std::string_view::npos) {
    position_ = start + static_cast<std::int64_t>(at);
    return;
  }
  if (piece.size() >= m - 1) {
    tail_.assign(piece.substr(piece.size() - (m - 1)));
  } else {
    // A piece shorter than m - 1 cannot fill the tail alone, so older bytes stay and a match may
    // span several pieces.
    tail_.append(piece);
    tail_.erase(0, tail_.size() - std::min(tail_.size(), m - 1));
  }
}

// Finds name_ after a "<" and optional blanks. The state outlives the call, so the "<", the blanks
// and the name may fall in different pieces.
void TagNameMatch::look(std::string_view piece, std::int64_t start) {
  std::size_t i = 0;
  while (position_ == 0 && i < piece.size()) {
    switch (state_) {
      case State::searching: {
        const void* lt = std::memchr(piece.data() + i, '<', piece.size() - i);
        if (lt == nullptr) return;
        i = static_cast<std::size_t>(static_cast<const char*>(lt) - piece.data()) + 1;
        state_ = State::after_lt;
        right_after_lt_ = true;
        break;
      }
      case State::after_lt:
        if (piece[i] == ' ') {
          right_after_lt_ = false;
          ++i;
        } else if (piece[i] == '<') {
          right_after_lt_ = true;
          ++i;
        } else {
          state_ = State::matching;
          matched_ = 0;
          // The position is that of the name's first byte, not of the "<": "< tag" starting at 1
          // gives 3. i stays put so that matching tests this same byte.
          candidate_ = start + static_cast<std::int64_t>(i);
        }
        break;
      case State::matching:
        if (piece[i] != name_[matched_]) {
          // Not the name: the byte is looked at again for a "<".
          state_ = State::searching;
          break;
        }
        ++i;
        if (++matched_ == name_.size()) position_ = candidate_;
        break;
    }
  }
}

void lower_into(std::string_view text, std::string* out) {
  // The output needs its full size before the bytes are written through data(); text should not
  // view *out, because resizing may move its bytes.
  out->resize(text.size());
  lower_bytes(text.data(), out->data(), text.size());
}

}  // namespace docbase
