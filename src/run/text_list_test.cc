#include "run/text_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbase {
namespace {

TEST(TextList, EveryTextReadsBackAsAddedAcrossBlocks) {
  // Short texts fill several growing blocks; an empty text, one longer
  // than any block and one that just misses the room left sit among them.
  std::vector<std::string> added;
  added.emplace_back("");
  for (int i = 0; i < 100000; ++i) added.push_back("word" + std::to_string(i * 7919));
  added.emplace_back(std::string(3u << 20, 'x'));
  added.emplace_back("");
  added.emplace_back(std::string(4096, 'y'));
  added.emplace_back("after");
  TextList list;
  for (std::size_t i = 0; i < added.size(); ++i) EXPECT_EQ(list.add(added[i]), i);
  ASSERT_EQ(list.size(), added.size());
  for (std::size_t i = 0; i < added.size(); ++i) ASSERT_EQ(list[i], added[i]) << i;
}

TEST(TextList, ATextIsACopy) {
  std::string text = "spelling";
  TextList list;
  list.add(text);
  text[0] = 'S';
  EXPECT_EQ(list[0], "spelling");
  EXPECT_TRUE(TextList().empty());
}

}  // namespace
}  // namespace docbase
