// Memory for the run's large buffers (held records, write buffers): blocks
// of whole 2 MiB pages, which the system may back with huge pages, and a
// few freed blocks kept for reuse. Touching fresh memory page by page costs
// more than the work done in it; a huge page is one fault where ordinary
// pages are 512, and a kept block is no fault at all.
#pragma once

#include <cstddef>
#include <new>

namespace docbase {

// Requests of this many bytes or more get a block of their own; smaller
// ones come from the ordinary heap.
inline constexpr std::size_t kLargeBlockThreshold = 1 << 20;

// A block of at least bytes bytes (rounded up to whole 2 MiB pages);
// throws std::bad_alloc when the system has none.
void* take_large_block(std::size_t bytes);
// Returns a block from take_large_block with the same bytes.
void give_back_large_block(void* block, std::size_t bytes) noexcept;
// Bytes of freed blocks kept for reuse at most; their pages stay resident.
inline constexpr std::size_t kKeptLargeBlockBytes = 32u << 20;
// Lowers (or restores) how much is kept, up to kKeptLargeBlockBytes: a run
// with a small budget keeps less. Blocks kept beyond it go back at once.
// The ordinary heap's free memory is kept up to the same figure.
void keep_large_blocks_up_to(std::size_t bytes) noexcept;

// Hands the ordinary heap's free memory back to the system. Each thread
// allocates from a heap area of its own, and freed memory that stays in one
// area serves no other: after a phase whose threads freed large tables, the
// next phase's peak would stand on top of it.
void give_back_free_heap() noexcept;

// An allocator for containers that may grow large: large requests take
// blocks, small ones the heap.
template <typename T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    if (bytes >= kLargeBlockThreshold) return static_cast<T*>(take_large_block(bytes));
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kLargeBlockThreshold) {
      give_back_large_block(p, bytes);
    } else {
      ::operator delete(p);
    }
  }
  template <typename U>
  bool operator==(const LargeBlockAllocator<U>&) const noexcept { return true; }
  template <typename U>
  bool operator!=(const LargeBlockAllocator<U>&) const noexcept { return false; }
};

}  // namespace docbase
