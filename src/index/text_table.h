// The word tables' interned texts: each distinct text once, numbered in
// order of arrival, found again by a hash of its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/large_blocks.h"
#include "run/records_ahead.h"
#include "run/strings.h"
#include "run/text_list.h"

namespace docbase {

// A hash of a text, eight bytes at a time: most words are shorter than
// sixteen, and a general-purpose hash spends more on them than the table's
// probe does.
inline std::uint64_t text_hash(std::string_view text) {
  constexpr std::uint64_t kMix = 0xbf58476d1ce4e5b9ull;
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ text.size();
  const char* at = text.data();
  std::size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, at, 8);
    h = (h ^ chunk) * kMix;
    h ^= h >> 31;
  }
  if (left > 0) {
    std::uint64_t chunk = 0;
    for (std::size_t i = 0; i < left; ++i) chunk |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
    h = (h ^ chunk) * kMix;
    h ^= h >> 31;
  }
  h *= 0x94d049bb133111ebull;
  return h ^ (h >> 32);
}

// Interned texts: each distinct text once, numbered in order of arrival.
// The lookup is an open-addressed table of numbers with their texts'
// hashes, so that a probe touches a text only when the hashes agree.
class TextTable {
 public:
  // The text's number and whether it is new.
  std::pair<std::uint32_t, bool> add(std::string_view text) {
    return add_tagged(text, static_cast<std::uint32_t>(text_hash(text)));
  }
  // The same, for a text whose hash is known: tag is the low half of
  // text_hash(text), as tag() of another table gives it.
  std::pair<std::uint32_t, bool> add_tagged(std::string_view text, std::uint32_t tag) {
    if (slots_.empty()) slots_.assign(16, Slot{});
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = tag & mask;
    for (; slots_[at].number != kEmpty; at = (at + 1) & mask) {
      if (slots_[at].tag == tag && same_text(texts_[slots_[at].number], text)) {
        return {slots_[at].number, false};
      }
    }
    if (texts_.size() >= kEmpty - 1) throw std::runtime_error("too many distinct words");
    const auto number = texts_.add(text);
    tags_.push_back(tag);
    slots_[at] = Slot{tag, number};
    // At most half full, so that probes stay short.
    if (2 * texts_.size() > slots_.size()) grow();
    return {number, true};
  }
  // Hints that a text of this hash is looked up soon, and then that the
  // text its first slot holds is compared.
  void fetch_slot(std::uint32_t tag) const {
    if (!slots_.empty()) fetch_soon(&slots_[tag & (slots_.size() - 1)]);
  }
  void fetch_slot_text(std::uint32_t tag) const {
    const std::uint32_t number = first_slot_number(tag);
    if (number != kEmpty) texts_.prefetch_text(number);
  }
  void fetch_slot_reference(std::uint32_t tag) const {
    const std::uint32_t number = first_slot_number(tag);
    if (number != kEmpty) texts_.prefetch_reference(number);
  }
  // The low half of the hash of the text numbered so.
  std::uint32_t tag(std::size_t number) const { return tags_[number]; }
  const TextList& texts() const { return texts_; }
  std::size_t size() const { return texts_.size(); }
  // Hands the texts over; the table is empty after it.
  TextList take_texts() {
    slots_ = {};
    tags_ = {};
    return std::move(texts_);
  }

 private:
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  struct Slot {
    std::uint32_t tag = 0;  // the low bits of the text's hash
    std::uint32_t number = kEmpty;
  };

  // The number in the first slot a text of this hash would take.
  std::uint32_t first_slot_number(std::uint32_t tag) const {
    return slots_.empty() ? kEmpty : slots_[tag & (slots_.size() - 1)].number;
  }

  // Twice the slots; every text is placed again by the hash bits it kept.
  void grow() {
    Slots slots(slots_.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t n = 0; n < texts_.size(); ++n) {
      std::size_t at = tags_[n] & mask;
      while (slots[at].number != kEmpty) at = (at + 1) & mask;
      slots[at] = Slot{tags_[n], n};
    }
    slots_.swap(slots);
  }

  // The run's table grows to megabytes: its slots and tags take large
  // blocks once they are large.
  using Slots = std::vector<Slot, LargeBlockAllocator<Slot>>;
  TextList texts_;
  // Per text: its hash's low 32 bits.
  std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> tags_;
  Slots slots_;
};

}  // namespace docbase
