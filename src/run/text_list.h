// Many short texts held one after another in shared blocks. A text costs
// its bytes and a twelve-byte reference, where a std::string costs 32 bytes
// and, past 15 bytes, a heap block of its own: the run's vocabulary is held
// this way.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/large_blocks.h"

namespace docbase {

class TextList {
 public:
  // Adds a copy of text; its number is the count of texts before it.
  std::uint32_t add(std::string_view text);
  std::string_view operator[](std::size_t number) const {
    const Ref& ref = refs_[number];
    return {blocks_[ref.block].get() + ref.offset, ref.size};
  }
  std::size_t size() const { return refs_.size(); }
  // Hints that a text will be read soon: its reference first, then, once
  // the reference has had time to arrive, its bytes.
  void prefetch_reference(std::size_t number) const { __builtin_prefetch(&refs_[number]); }
  void prefetch_text(std::size_t number) const {
    const Ref& ref = refs_[number];
    __builtin_prefetch(blocks_[ref.block].get() + ref.offset);
  }
  bool empty() const { return refs_.empty(); }

 private:
  struct Ref {
    std::uint32_t block, offset, size;
  };
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t next_block_bytes_ = 4096;  // doubles up to kLargestBlock
  std::size_t room_ = 0;                 // bytes left in the last block
  std::size_t used_ = 0;                 // bytes taken of the last block
  std::vector<Ref, LargeBlockAllocator<Ref>> refs_;  // large blocks once large
};

}  // namespace docbase
