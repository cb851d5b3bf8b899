/*
 * Runs select_query_words twice on one generator, so the second expected string holds only when
 * the first call has used up exactly its own draws; neither check can be moved, dropped or given a
 * fresh generator alone.
 */
#include "pages/search_page.h"

#include <gtest/gtest.h>

#include "run/strings.h"

namespace docbase {
namespace {

TEST(SelectQueryWords, TheSequenceRunsOnAndIsNeverReseeded) {
  RandomGenerator random;
  std::string first;
  for (int i = 1; i <= 29; ++i) first += "w" + pad_left(i, 2, '0') + " ";
  // Each word takes four bytes with its space, so 29 * 4 - 4 = 112 is the offset where w29 starts.
  const auto before_last = static_cast<std::int64_t>(first.size()) - 4;
  // 28 draws, duplicates dropped; the line's first word can never be drawn.
  EXPECT_EQ(select_query_words(first, before_last, random),
            " w02 w17 w07 w24 w18 w15 w11 w26 w22 w06 w25 w21 w16 w10 w04 w05 w29 w14 w12");
  std::string second;
  std::int64_t second_before_last = 0;
  for (int i = 0; i < 40; ++i) {
    second_before_last = static_cast<std::int64_t>(second.size());
    second += std::string(static_cast<std::size_t>(i % 5 + 3), 'x') + std::to_string(i) + " ";
  }
  EXPECT_EQ(select_query_words(second, second_before_last, random),
            " xxxxxxx24 xxx25 xxxxxx8 xxxxx27 xxxxxxx19 xxx15 xxxxxx3 xxxx31 xxxxx32 xxxx21 "
            "xxxxxx13 xxx35 xxxxxxx29 xxxxxx38 xxxxx37 xxxxx22 xxxxx7 xxx10 xxxxxxx34 "
            "xxxxxxx39 xxxxx17");
}

}  // namespace
}  // namespace docbase
