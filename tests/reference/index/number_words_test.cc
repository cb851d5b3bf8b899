/*
 * Checks the working files that number_words leaves for small word lists. Each test writes
 * wrd_01.txt, by write_word_list or as an empty file, calls number_words once on the same
 * environment and reads later files back, as whole text or as records of a fixed number of fields.
 * The field count passed to file_records must match the file, since records are cut by count and
 * not by line: 5 for wrd_03.txt, 6 for wrd_04.txt, 8 for the keyed lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/index/index.h"
#include "reference/index/index_test_support.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::column_text;
using testing::file_records;
using testing::line_text;
using testing::record;
using testing::TestEnv;

struct Occurrence {
  std::string word;
  std::string page;
  int line;
  int column;
};

// The list keeps the order given, so a test can hand in unsorted occurrences. The word goes in
// twice, as the first and the last of five fields.
void write_word_list(TestEnv& env, const std::vector<Occurrence>& occurrences) {
  std::string text;
  for (const Occurrence& o : occurrences) {
    text += record({o.word, o.page, line_text(o.line), column_text(o.column), o.word});
  }
  env.dir.write("wrd_01.txt", text);
}

// (word, id) of each wrd_03.txt record.
std::vector<std::string> words_and_ids(TestEnv& env) {
  std::vector<std::string> out;
  // r[3] is the word in its own spelling, so case variants stay distinct in the result even where
  // they share an id.
  for (const auto& r : file_records(*env.fs, "wrd_03.txt", 5)) out.push_back(r[3] + " " + r[4]);
  return out;
}

// Spellings that differ only in case are one word here. Sorted, the three forms of alpha take
// records 0 to 2, beta 3 and 4, gamma 5, so the ids are 0, 3 and 5: they have gaps and do not
// count the words.
TEST(NumberWordsTest, IdNumberIsTheIndexOfTheWordsFirstSortedRecord) {
  TestEnv env;
  write_word_list(env, {{"gamma", "page_01.htm", 1, 1},
                        {"beta", "page_01.htm", 2, 1},
                        {"alpha", "page_01.htm", 3, 1},
                        {"Alpha", "page_02.htm", 1, 1},
                        {"beta", "page_02.htm", 2, 1},
                        {"alpha", "page_02.htm", 3, 1}});
  number_words(env.ctx);
  EXPECT_EQ(words_and_ids(env),
            (std::vector<std::string>{"alpha id00000000", "Alpha id00000000", "alpha id00000000",
                                      "beta id00000003", "beta id00000003", "gamma id00000005"}));
  // The whole console text is compared, so a progress line too many or too few fails the test.
  EXPECT_EQ(env.console.out, "processed 10%\nprocessed 20%\nprocessed 30%\n");
}

TEST(NumberWordsTest, OccurrencesFollowPageLineSpellingAndColumn) {
  TestEnv env;
  write_word_list(env, {{"word", "page_01.htm", 1, 1},
                        {"Word", "page_01.htm", 1, 6},
                        {"WORD", "page_01.htm", 1, 11},
                        {"Word", "page_01.htm", 2, 1},
                        {"word", "page_02.htm", 1, 1},
                        {"word", "page_01.htm", 1, 16}});
  number_words(env.ctx);
  std::vector<std::string> numbered;  // wrd_04: page line column word occurrence
  for (const auto& r : file_records(*env.fs, "wrd_04.txt", 6)) {
    numbered.push_back(r[0] + r[1] + r[2] + r[3] + " " + r[5]);
  }
  EXPECT_EQ(numbered, (std::vector<std::string>{
                          "page_01.htm" + line_text(1) + column_text(11) + "WORD 1",
                          "page_01.htm" + line_text(1) + column_text(6) + "Word 2",
                          "page_01.htm" + line_text(1) + column_text(1) + "word 3",
                          "page_01.htm" + line_text(1) + column_text(16) + "word 4",
                          "page_01.htm" + line_text(2) + column_text(1) + "Word 5",
                          "page_02.htm" + line_text(1) + column_text(1) + "word 6"}));
  // Back in page order, then keyed: the later occurrences first.
  EXPECT_EQ(env.dir.read("wrd_06.txt"), env.dir.read("wrd_05.txt"));
  const auto keyed = file_records(*env.fs, "wrd_08.txt", 8);
  ASSERT_EQ(keyed.size(), 6u);
  // The key is 100000000 minus the occurrence number, so 6 gives 99999994 and 1 gives 99999999. An
  // ascending sort thus puts the latest occurrence first.
  EXPECT_EQ(keyed[0], (std::vector<std::string>{"99999994", "id00000000", "page_02.htm",
                                                line_text(1), column_text(1), "word",
                                                "id00000000", "6"}));
  EXPECT_EQ(keyed[5][0], "99999999");
  EXPECT_EQ(keyed[5][5], "WORD");
}

TEST(NumberWordsTest, FrequencyKeysOfAWordWith250Occurrences) {
  TestEnv env;
  std::vector<Occurrence> occurrences;
  for (int line = 1; line <= 250; ++line) occurrences.push_back({"many", "page_01.htm", line, 1});
  occurrences.push_back({"few", "page_01.htm", 1, 6});
  occurrences.push_back({"few", "page_02.htm", 1, 6});
  write_word_list(env, occurrences);
  number_words(env.ctx);

  const auto keyed = file_records(*env.fs, "wrd_07.txt", 8);
  ASSERT_EQ(keyed.size(), 252u);
  EXPECT_EQ(keyed[0][0], "99999999");  // page_01 line 1 column 1: many, occurrence 1
  EXPECT_EQ(keyed[1][0], "99999999");  // few, occurrence 1
  EXPECT_EQ(keyed[250][0], "99999750");
  EXPECT_EQ(keyed[250][7], "250");

  // Occurrences 250 down to 3 of many fill records 0 to 247. Key 99999998 is then shared by the
  // second occurrences of few and many, and few comes first.
  const auto sorted = file_records(*env.fs, "wrd_08.txt", 8);
  ASSERT_EQ(sorted.size(), 252u);
  EXPECT_EQ(sorted[0][5], "many");
  EXPECT_EQ(sorted[0][7], "250");
  // The two records of few come after every record of many but its first two.
  EXPECT_EQ(sorted[248][5], "few");
  EXPECT_EQ(sorted[248][0], "99999998");
  EXPECT_EQ(sorted[251][0], "99999999");
}

// A piece is dropped for holding the full entity with its ampersand, in capitals or not. The bare
// letters, or the letters with only the semicolon, are kept.
TEST(NumberWordsTest, PiecesHoldingNbspAreDropped) {
  TestEnv env;
  write_word_list(env, {{"a&NBSP;b", "page_01.htm", 1, 1},
                        {"&nbsp;", "page_01.htm", 1, 10},
                        {"xnbspx", "page_01.htm", 1, 20},
                        {"Nbsp;", "page_01.htm", 1, 30}});
  number_words(env.ctx);
  // The first field is the word in lower case, the fourth its own spelling. The records are still
  // in input order, since xnbspx precedes nbsp; here.
  EXPECT_EQ(env.dir.read("wrd_01_01.txt"),
            record({"xnbspx", "page_01.htm", line_text(1), "xnbspx", column_text(20), "xnbspx"}) +
                record({"nbsp;", "page_01.htm", line_text(1), "Nbsp;", column_text(30), "Nbsp;"}));
}

TEST(NumberWordsTest, EmptyWordListLeavesOneEmptyRecordThatLaterStepsDrop) {
  TestEnv env;
  env.dir.write("wrd_01.txt", "");
  number_words(env.ctx);
  // With no words there is still one record, of four empty fields and the id of index 0.
  EXPECT_EQ(env.dir.read("wrd_03.txt"), record({"", "", "", "", "id00000000"}));
  for (const char* name : {"wrd_04.txt", "wrd_05.txt", "wrd_06.txt", "wrd_07.txt", "wrd_08.txt"}) {
    // Existence is asserted apart from content, so a file that was never created is not taken for
    // an empty one.
    EXPECT_TRUE(env.dir.exists(name)) << name;
    EXPECT_EQ(env.dir.read(name), "") << name;
  }
}

}  // namespace
}  // namespace docbase::reference
