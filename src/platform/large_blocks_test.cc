#include "platform/large_blocks.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace docbase {
namespace {

constexpr std::size_t kHugePage = 2u << 20;

TEST(LargeBlocks, BlocksStartOnHugePagesAndAFreedBlockIsTakenAgain) {
  void* first = take_large_block(3u << 20);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % kHugePage, 0u);
  std::memset(first, 7, 3u << 20);  // the whole rounded request is usable
  give_back_large_block(first, 3u << 20);
  // The same rounded size finds the kept block.
  void* again = take_large_block(4u << 20);
  EXPECT_EQ(again, first);
  give_back_large_block(again, 4u << 20);
}

TEST(LargeBlocks, KeepingStopsAtItsLimit) {
  // More blocks given back than may be kept: the rest go to the system,
  // and every later take still gets a working block.
  std::vector<void*> blocks;
  const std::size_t count = kKeptLargeBlockBytes / kHugePage + 4;
  for (std::size_t i = 0; i < count; ++i) blocks.push_back(take_large_block(kHugePage));
  for (void* block : blocks) give_back_large_block(block, kHugePage);
  for (std::size_t i = 0; i < count; ++i) {
    auto* bytes = static_cast<unsigned char*>(take_large_block(kHugePage));
    bytes[0] = 1;
    bytes[kHugePage - 1] = 2;
    blocks[i] = bytes;
  }
  for (void* block : blocks) give_back_large_block(block, kHugePage);
}

// Whether the block's pages are still mapped: a block given back to the
// system is not.
bool still_mapped(void* block) {
  std::vector<unsigned char> resident(kHugePage / 4096);
  return mincore(block, kHugePage, resident.data()) == 0 || errno != ENOMEM;
}

TEST(LargeBlocks, ALowerLimitGivesKeptBlocksBackToTheSystem) {
  void* block = take_large_block(kHugePage);
  give_back_large_block(block, kHugePage);
  EXPECT_TRUE(still_mapped(block));
  keep_large_blocks_up_to(0);
  EXPECT_FALSE(still_mapped(block));
  // Nothing is kept from now on.
  block = take_large_block(kHugePage);
  give_back_large_block(block, kHugePage);
  EXPECT_FALSE(still_mapped(block));
  keep_large_blocks_up_to(kKeptLargeBlockBytes);
  block = take_large_block(kHugePage);
  give_back_large_block(block, kHugePage);
  EXPECT_TRUE(still_mapped(block));
}

// Empties the kept blocks, so that a test sees only its own.
void forget_kept_blocks() {
  keep_large_blocks_up_to(0);
  keep_large_blocks_up_to(kKeptLargeBlockBytes);
}

TEST(LargeBlocks, AKeptBlockLargerThanTheRequestIsSplit) {
  forget_kept_blocks();
  auto* whole = static_cast<char*>(take_large_block(4 * kHugePage));
  give_back_large_block(whole, 4 * kHugePage);
  // The head serves the smaller request, the tail stays kept and serves
  // the next; a kept block of the exact size wins over a larger one.
  void* head = take_large_block(kHugePage);
  EXPECT_EQ(head, whole);
  void* tail = take_large_block(3 * kHugePage);
  EXPECT_EQ(tail, whole + kHugePage);
  give_back_large_block(head, kHugePage);
  give_back_large_block(tail, 3 * kHugePage);
  EXPECT_EQ(take_large_block(3 * kHugePage), tail);
  EXPECT_EQ(take_large_block(kHugePage), head);
  give_back_large_block(head, kHugePage);
  give_back_large_block(tail, 3 * kHugePage);
}

TEST(LargeBlocks, ALargerRequestGivesBackOnlyTheKeptBlocksItNeeds) {
  forget_kept_blocks();
  void* blocks[3];
  for (void*& block : blocks) block = take_large_block(kHugePage);
  for (void* block : blocks) give_back_large_block(block, kHugePage);
  // The two last kept make room for the new block; the first stays kept.
  auto* larger = static_cast<char*>(take_large_block(2 * kHugePage));
  larger[2 * kHugePage - 1] = 1;
  EXPECT_TRUE(still_mapped(blocks[0]));
  EXPECT_EQ(take_large_block(kHugePage), blocks[0]);
  give_back_large_block(blocks[0], kHugePage);
  give_back_large_block(larger, 2 * kHugePage);
}

TEST(LargeBlocks, AVectorKeepsItsRecordsWhileGrowingPastTheThreshold) {
  std::vector<std::uint64_t, LargeBlockAllocator<std::uint64_t>> records;
  const std::size_t count = 3 * kLargeBlockThreshold / sizeof(std::uint64_t);
  for (std::uint64_t i = 0; i < count; ++i) records.push_back(i);
  std::uint64_t sum = 0;
  for (std::uint64_t r : records) sum += r;
  EXPECT_EQ(sum, count * (count - 1) / 2);
}

TEST(LargeBlocks, ThreadsTakeAndGiveBackSideBySide) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        const std::size_t bytes = kHugePage * static_cast<std::size_t>(1 + (i + t) % 3);
        auto* block = static_cast<unsigned char*>(take_large_block(bytes));
        block[bytes - 1] = static_cast<unsigned char>(t);
        EXPECT_EQ(block[bytes - 1], t);
        give_back_large_block(block, bytes);
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

}  // namespace
}  // namespace docbase
