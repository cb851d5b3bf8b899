/*
 * Checks both ends of the accepted range, the refusal's wording and the bounds of the default,
 * which itself varies with the machine.
 */
#include "run/jobs_setting.h"

#include <gtest/gtest.h>

namespace docbase {
namespace {

TEST(JobsSetting, WholeNumbersFromOneToTheMost) {
  // Length does not matter, only the value: leading zeros are accepted.
  const std::pair<const char*, std::size_t> taken[] = {
      {"1", 1}, {"2", 2}, {"4", 4}, {"04", 4}, {"256", 256}, {"0000000000000000000001", 1},
  };
  for (const auto& [text, jobs] : taken) {
    EXPECT_EQ(parse_jobs(text), std::optional<std::size_t>(jobs)) << text;
  }
}

TEST(JobsSetting, AnythingElseIsRefused) {
  // 257 is the first number above the range. The longest one is refused at its third digit, when
  // the count reaches 999, long before it could overflow.
  for (const char* text : {"", "0", "00", "-1", "+2", "257", "1000", "2.0", "1e1", "2 ", " 2", "two",
                           "4K", "0x4", "99999999999999999999999"}) {
    EXPECT_EQ(parse_jobs(text), std::nullopt) << text;
  }
}

TEST(JobsSetting, TheRefusalNamesTheVariableItsValueAndTheRange) {
  EXPECT_EQ(jobs_refusal("DOCBASE_JOBS", "0"),
            "DOCBASE_JOBS=0: give a whole number of threads from 1 to 256");
}

TEST(JobsSetting, TheDefaultIsAtLeastOneThread) {
  EXPECT_GE(default_jobs(), 1u);
  EXPECT_LE(default_jobs(), kMostJobs);
}

}  // namespace
}  // namespace docbase
