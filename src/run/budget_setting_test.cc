/*
 * Checks the budget parser at its limits, the floor and the largest size_t, and the exact wording
 * of a refusal. The large numbers assume a 64-bit size_t.
 */
#include "run/budget_setting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace docbase {
namespace {

constexpr std::size_t kKiB = std::size_t{1} << 10;
constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kGiB = std::size_t{1} << 30;

TEST(MemoryBudgetSetting, WholeNumbersOfMiBOrWithAUnitAtTheFloorOrAbove) {
  // 4096K equals the 4 MiB floor exactly. 17592186044415 is 2^44 - 1, the last count of MiB whose
  // bytes still fit.
  const std::pair<const char*, std::size_t> taken[] = {
      {"4", 4 * kMiB},       {"16", 16 * kMiB},     {"4096K", 4096 * kKiB},
      {"4096k", 4096 * kKiB}, {"64M", 64 * kMiB},    {"64m", 64 * kMiB},
      {"1G", kGiB},          {"2g", 2 * kGiB},      {"0004", 4 * kMiB},
      {"17592186044415", 17592186044415ull * kMiB},
  };
  for (const auto& [text, bytes] : taken) {
    EXPECT_EQ(parse_memory_budget(text, kMemoryBudgetFloor), std::optional<std::size_t>(bytes))
        << text;
  }
}

TEST(MemoryBudgetSetting, AnythingElseIsRefused) {
  // 4095K lies one KiB under the floor. 17592186044416 MiB and 17179869184G both come to 2^64
  // bytes, one more than fits, while the row of nines already overflows as a bare number.
  for (const char* text : {"", "abc", "-1", "+4", "0", "3", "4095K", "3M", "1e3", "1G5", "1.5G",
                           "4 ", " 4", "4MB", "4KiB", "K", "M", "0x10", "4T",
                           // overflows as a count of MiB, of bytes, or of digits
                           "17592186044416", "17179869184G", "99999999999999999999999"}) {
    EXPECT_EQ(parse_memory_budget(text, kMemoryBudgetFloor), std::nullopt) << text;
  }
}

// The refusal text depends on the floor passed in, and 1024 bytes is no whole number of MiB.
TEST(MemoryBudgetSetting, AFloorBelowAMiBIsNamedInKiB) {
  EXPECT_EQ(parse_memory_budget("1K", kKiB), std::optional<std::size_t>(kKiB));
  EXPECT_EQ(memory_budget_refusal("DOCBASE_MEMORY_BUDGET", "0", kKiB),
            "DOCBASE_MEMORY_BUDGET=0: give a whole number of MiB, or a whole number followed by "
            "K, M or G, of at least 1 KiB");
  EXPECT_EQ(memory_budget_refusal("DOCBASE_MEMORY_BUDGET", "abc", kMemoryBudgetFloor),
            "DOCBASE_MEMORY_BUDGET=abc: give a whole number of MiB, or a whole number followed by "
            "K, M or G, of at least 4 MiB");
}

}  // namespace
}  // namespace docbase
