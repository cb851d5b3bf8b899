#include "index/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docbase {
namespace {

// Texts of every length up to twenty bytes, several of each length that
// differ in one byte only, and enough of them to double the table often.
std::vector<std::string> many_texts() {
  std::vector<std::string> texts = {""};
  for (std::size_t n = 1; n <= 20; ++n) {
    for (char last = 'a'; last <= 'c'; ++last) texts.push_back(std::string(n - 1, 'x') + last);
  }
  for (int i = 0; i < 5000; ++i) texts.push_back("word" + std::to_string(i));
  return texts;
}

TEST(TextTable, NumbersEachDistinctTextOnceInOrderOfArrival) {
  const std::vector<std::string> texts = many_texts();
  TextTable table;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(table.add(texts[i]), std::make_pair(static_cast<std::uint32_t>(i), true)) << texts[i];
  }
  // Found again after every doubling, in any order.
  for (std::size_t i = texts.size(); i-- > 0;) {
    EXPECT_EQ(table.add(texts[i]), std::make_pair(static_cast<std::uint32_t>(i), false))
        << texts[i];
  }
  ASSERT_EQ(table.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(table.texts()[i], texts[i]);
  EXPECT_EQ(table.take_texts().size(), texts.size());
  EXPECT_EQ(table.size(), 0u);
}

// A table fed another's texts with the hashes it kept numbers them as it
// would by their bytes; texts whose hashes agree stay apart.
TEST(TextTable, KnownHashesNumberAsTheTextsDo) {
  const std::vector<std::string> texts = many_texts();
  TextTable page;
  for (std::size_t i = 0; i < texts.size(); i += 2) page.add(texts[i]);
  TextTable run, by_bytes;
  for (std::size_t i = 1; i < texts.size(); i += 4) {
    run.add(texts[i]);
    by_bytes.add(texts[i]);
  }
  for (std::size_t n = 0; n < page.size(); ++n) {
    EXPECT_EQ(run.add_tagged(page.texts()[n], page.tag(n)), by_bytes.add(page.texts()[n]));
  }

  TextTable one_hash;
  for (std::size_t i = 0; i < 100; ++i) {
    EXPECT_EQ(one_hash.add_tagged(texts[i], 7),
              std::make_pair(static_cast<std::uint32_t>(i), true));
  }
  for (std::size_t i = 0; i < 100; ++i) {
    EXPECT_EQ(one_hash.add_tagged(texts[i], 7).first, i) << texts[i];
  }
}

}  // namespace
}  // namespace docbase
