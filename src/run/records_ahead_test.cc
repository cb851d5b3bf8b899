#include "run/records_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace docbase {
namespace {

class Numbers : public RecordStream<std::uint32_t> {
 public:
  explicit Numbers(std::uint32_t count) : count_(count) {}
  bool next(std::uint32_t& out) override {
    if (at_ == count_) return false;
    out = at_++;
    return true;
  }

 private:
  std::uint32_t count_;
  std::uint32_t at_ = 0;
};

struct FetchLog {
  std::vector<std::uint32_t>* early_log;
  std::vector<std::uint32_t>* late_log;
  void early(std::uint32_t r) const { early_log->push_back(r); }
  void late(std::uint32_t r) const { late_log->push_back(r); }
};

// For streams shorter than, as long as and longer than the look-ahead:
// every record comes out once and in order; each is fetched early once,
// before it comes out, and late at most once.
TEST(RecordsAhead, PassesEveryRecordInOrderAndFetchesEachOnce) {
  for (const std::uint32_t length : {0u, 1u, 8u, 15u, 16u, 17u, 100u}) {
    SCOPED_TRACE(length);
    Numbers source(length);
    std::vector<std::uint32_t> early, late;
    RecordsAhead<std::uint32_t, FetchLog> ahead(source, FetchLog{&early, &late});
    std::uint32_t r = 0;
    std::uint32_t expected = 0;
    while (ahead.next(r)) {
      EXPECT_EQ(r, expected);
      EXPECT_GT(early.size(), expected);
      ++expected;
    }
    EXPECT_EQ(expected, length);
    EXPECT_FALSE(ahead.next(r));
    std::vector<std::uint32_t> all(length);
    for (std::uint32_t i = 0; i < length; ++i) all[i] = i;
    EXPECT_EQ(early, all);
    for (std::size_t i = 1; i < late.size(); ++i) EXPECT_EQ(late[i], late[i - 1] + 1);
    EXPECT_LE(late.size(), length);
    if (length == 100) {
      EXPECT_FALSE(late.empty());
    }
  }
}

}  // namespace
}  // namespace docbase
