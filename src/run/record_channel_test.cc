#include "run/record_channel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace docbase {
namespace {

struct Numbered {
  std::uint64_t n;
};

// Budgets from one record per block to all records in one block.
class RecordChannelTest : public testing::TestWithParam<std::size_t> {};

TEST_P(RecordChannelTest, TheReaderGetsEveryRecordInOrder) {
  RecordChannel<Numbered> channel(GetParam());
  constexpr std::uint64_t kCount = 20000;
  std::vector<std::uint64_t> read;
  std::thread reader([&] {
    Numbered r;
    while (channel.next(r)) read.push_back(r.n);
  });
  for (std::uint64_t n = 0; n < kCount; ++n) channel.add({n});
  channel.close();
  reader.join();
  ASSERT_EQ(read.size(), kCount);
  for (std::uint64_t n = 0; n < kCount; ++n) ASSERT_EQ(read[n], n);
}

INSTANTIATE_TEST_SUITE_P(Budgets, RecordChannelTest,
                         testing::Values(1, 6 * sizeof(Numbered) * 7, 1 << 20));

TEST(RecordChannel, AnAbandonedStreamEndsWithoutItsLastBlocks) {
  RecordChannel<Numbered> channel(1);
  channel.add({1});
  channel.abandon();
  Numbered r;
  EXPECT_FALSE(channel.next(r));
}

TEST(RecordChannel, AWriterNeverWaitsForAReaderThatStopped) {
  // One record per block and at most a few waiting: without the stop, the
  // writer would wait for ever at the fifth or so.
  RecordChannel<Numbered> channel(1);
  channel.stop_reading();
  for (std::uint64_t n = 0; n < 1000; ++n) channel.add({n});
  channel.close();
  SUCCEED();
}

}  // namespace
}  // namespace docbase
