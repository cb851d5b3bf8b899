#include "platform/large_blocks.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace docbase {

namespace {

constexpr std::size_t kPage = 2u << 20;

std::size_t whole_pages(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(-1) - kPage) throw std::bad_alloc();
  return (bytes + kPage - 1) / kPage * kPage;
}

struct KeptBlock {
  void* start;
  std::size_t bytes;
};

// Freed blocks kept for reuse, shared by the run's threads.
struct KeptBlocks {
  std::mutex mutex;
  std::vector<KeptBlock> blocks;
  std::size_t bytes = 0;
  std::size_t limit = kKeptLargeBlockBytes;
};

KeptBlocks& kept() {
  static KeptBlocks* blocks = new KeptBlocks;  // never destroyed: blocks may return at exit
  return *blocks;
}

// A fresh block aligned to a 2 MiB page, so that the system can back it
// with huge pages.
void* map_block(std::size_t bytes) {
  const std::size_t mapped = bytes + kPage;
  void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw std::bad_alloc();
  const auto at = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t start = (at + kPage - 1) / kPage * kPage;
  if (start > at) munmap(area, start - at);
  const std::uintptr_t end = start + bytes;
  if (at + mapped > end) munmap(reinterpret_cast<void*>(end), at + mapped - end);
  void* block = reinterpret_cast<void*>(start);
  madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without huge pages, ordinary ones
  return block;
}

}  // namespace

void* take_large_block(std::size_t bytes) {
  bytes = whole_pages(bytes);
  KeptBlocks& k = kept();
  std::vector<KeptBlock> released;
  {
    std::lock_guard<std::mutex> lock(k.mutex);
    // The kept block that fits most closely; a larger one is split, its
    // head taken and its tail kept.
    std::size_t best = k.blocks.size();
    for (std::size_t i = 0; i < k.blocks.size(); ++i) {
      const std::size_t size = k.blocks[i].bytes;
      if (size >= bytes && (best == k.blocks.size() || size < k.blocks[best].bytes)) best = i;
    }
    if (best < k.blocks.size()) {
      KeptBlock& block = k.blocks[best];
      void* start = block.start;
      k.bytes -= bytes;
      if (block.bytes == bytes) {
        k.blocks.erase(k.blocks.begin() + static_cast<std::ptrdiff_t>(best));
      } else {
        block.start = static_cast<char*>(block.start) + bytes;
        block.bytes -= bytes;
      }
      return start;
    }
    // No kept block is large enough: as many go back to the system as the
    // new block needs, so that kept blocks never add to a peak.
    std::size_t freed = 0;
    while (freed < bytes && !k.blocks.empty()) {
      released.push_back(k.blocks.back());
      freed += k.blocks.back().bytes;
      k.bytes -= k.blocks.back().bytes;
      k.blocks.pop_back();
    }
  }
  for (const KeptBlock& block : released) munmap(block.start, block.bytes);
  return map_block(bytes);
}

void give_back_large_block(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  bytes = whole_pages(bytes);
  KeptBlocks& k = kept();
  {
    std::lock_guard<std::mutex> lock(k.mutex);
    if (k.bytes + bytes <= k.limit) {
      try {
        k.blocks.push_back({block, bytes});
        k.bytes += bytes;
        return;
      } catch (...) {
      }
    }
  }
  munmap(block, bytes);
}

void give_back_free_heap() noexcept { malloc_trim(0); }

void keep_large_blocks_up_to(std::size_t bytes) noexcept {
  // The heap keeps as much: requests up to a few large blocks' size come
  // from it rather than from mappings of their own, which would be fresh
  // pages each time, and its free top goes back to the system only past
  // the same figure.
  constexpr std::size_t kHeapFloor = 128u << 10;
  const std::size_t heap = std::max(kHeapFloor, std::min(bytes, kKeptLargeBlockBytes));
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(std::min(heap, 4 * kLargeBlockThreshold)));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(heap));
  KeptBlocks& k = kept();
  std::lock_guard<std::mutex> lock(k.mutex);
  k.limit = bytes < kKeptLargeBlockBytes ? bytes : kKeptLargeBlockBytes;
  while (k.bytes > k.limit) {
    munmap(k.blocks.back().start, k.blocks.back().bytes);
    k.bytes -= k.blocks.back().bytes;
    k.blocks.pop_back();
  }
}

}  // namespace docbase
