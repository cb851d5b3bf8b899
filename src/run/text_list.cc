/*
 * Copies each added text to the end of the newest block and records where it lies. Blocks are not
 * moved or resized once made, so views handed out earlier stay good as more texts come.
 */
#include "run/text_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace docbase {

namespace {

// Blocks grow to this size; a longer text gets a block of its own size.
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

}  // namespace

std::uint32_t TextList::add(std::string_view text) {
  constexpr auto kMost = std::numeric_limits<std::uint32_t>::max();
  if (refs_.size() >= kMost || text.size() >= kMost) throw std::length_error("text list full");
  // The first text needs a block even when empty, or its block number would wrap. Room left over
  // is given up: with 96 bytes left of 4096, a text of 100 opens a block of 8192.
  if (text.size() > room_ || blocks_.empty()) {
    if (blocks_.size() >= kMost) throw std::length_error("text list full");
    const std::size_t bytes = std::max(next_block_bytes_, text.size());
    blocks_.push_back(std::unique_ptr<char[]>(new char[bytes]));
    room_ = bytes;
    used_ = 0;
    next_block_bytes_ = std::min(2 * next_block_bytes_, kLargestBlock);
  }
  if (!text.empty()) std::memcpy(blocks_.back().get() + used_, text.data(), text.size());
  refs_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(used_),
                   static_cast<std::uint32_t>(text.size())});
  used_ += text.size();
  room_ -= text.size();
  return static_cast<std::uint32_t>(refs_.size() - 1);
}

}  // namespace docbase
