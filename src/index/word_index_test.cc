#include "index/word_index.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "run/file_names.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TestEnv;

// The index and its occurrences in position order.
struct Built {
  WordIndex index;
  std::vector<Occurrence> occurrences;
};

// Numbered pages in a working directory, each a run of lines, indexed with
// the given number of input files.
struct Pages {
  TestEnv env;

  void page(int number, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    env.dir.write("page_0" + std::to_string(number) + ".htm", text);
  }

  // By default a budget of a few records, so that every stage spills to
  // temporary files; they are all gone once the index is.
  Built build(std::int64_t file_count, std::size_t budget = 256) {
    env.ctx.budget.total = budget;
    Built built{build_word_index(env.ctx, file_count), {}};
    Occurrence o;
    while (built.index.occurrences->next(o)) built.occurrences.push_back(o);
    std::uint64_t grouped = 0;
    for (const PageGroup& group : built.index.groups) grouped += group.occurrence_count;
    EXPECT_EQ(grouped, built.occurrences.size());
    EXPECT_EQ(built.index.occurrence_count, built.occurrences.size());
    if (budget == 256) {
      EXPECT_TRUE(built.index.spill_files->live_count() > 0 || built.occurrences.size() < 4);
    }
    built.index.close();
    for (const std::string& name : env.dir.names()) EXPECT_FALSE(names::is_temporary_file(name)) << name;
    return built;
  }
};

// Each occurrence as (page, line, column, word as written, id, number).
using Row = std::tuple<std::string, std::uint32_t, std::uint32_t, std::string, std::string,
                       std::uint32_t>;

std::vector<Row> rows(const Built& built) {
  const WordIndex& index = built.index;
  std::vector<Row> out;
  for (const Occurrence& o : built.occurrences) {
    out.emplace_back(index.pages[o.page], o.line, o.column, index.spellings[o.spelling],
                     index.words[o.word].id().view(), o.number);
  }
  return out;
}

const Occurrence& find_occurrence(const Built& built, std::string_view page,
                                  std::uint32_t line, std::uint32_t column) {
  const WordIndex& index = built.index;
  for (const Occurrence& o : built.occurrences) {
    if (index.pages[o.page] == page && o.line == line && o.column == column) return o;
  }
  throw std::runtime_error("no such occurrence");
}

TEST(QuotedFieldOrderTest, TextsCompareAsTheyStandBeforeTheirClosingQuote) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  for (const Case& c : std::vector<Case>{
           {"end!", "end", true},    // "!" (33) comes before the closing quote (34)
           {"end", "end.", true},    // "." (46) comes after it
           {"End", "end", true},     // capitals first
           {"abc", "abc", false},
           {"\xc3\xa9t\xc3\xa9", "zzz", false},  // bytes above 127 after ASCII
           {"   12", "  123", true},   // blank-padded numbers
           {"999999", "1000000", false},  // a seventh digit sorts as text
       }) {
    EXPECT_EQ(quoted_field_less(c.a, c.b), c.less) << c.a << " / " << c.b;
  }
}

TEST(WordIndexTest, IdTextsHoldEightDigitsOrAsManyAsTheNumberNeeds) {
  EXPECT_EQ(WordIdText(0).view(), "id00000000");
  EXPECT_EQ(WordIdText(1).view(), "id00000001");
  EXPECT_EQ(WordIdText(99999999).view(), "id99999999");
  EXPECT_EQ(WordIdText(100000000).view(), "id100000000");
  EXPECT_EQ(WordIdText(18446744073709551615ull).view(), "id18446744073709551615");
}

TEST(WordIndexTest, IdsCountTheRecordsOfTheWordsBeforeAndNumbersFollowPageLineSpelling) {
  Pages pages;
  pages.page(1, {"alpha beta alpha gamma", "alpha beta"});
  pages.page(2, {"word Word WORD"});
  const Built built = pages.build(1);
  const WordIndex& index = built.index;
  // Sorted words: alpha (3), beta (2), gamma (1), word (3).
  EXPECT_EQ(rows(built), (std::vector<Row>{
                             {"page_01.htm", 1, 1, "alpha", "id00000000", 1},
                             {"page_01.htm", 1, 7, "beta", "id00000003", 1},
                             {"page_01.htm", 1, 12, "alpha", "id00000000", 2},
                             {"page_01.htm", 1, 18, "gamma", "id00000005", 1},
                             {"page_01.htm", 2, 1, "alpha", "id00000000", 3},
                             {"page_01.htm", 2, 7, "beta", "id00000003", 2},
                             // On one line the spellings order first: WORD, Word, word.
                             {"page_02.htm", 1, 1, "word", "id00000006", 3},
                             {"page_02.htm", 1, 6, "Word", "id00000006", 2},
                             {"page_02.htm", 1, 11, "WORD", "id00000006", 1},
                         }));
  EXPECT_EQ(index.pages, (std::vector<std::string>{"page_01.htm", "page_02.htm"}));
  EXPECT_EQ(index.group_count(), 1);
}

// A word's spellings on one line count in id order (WORD, Word, word),
// whether the line is short, long, or has more words than are numbered
// together (then the occurrences go through the sorts).
TEST(WordIndexTest, SpellingsOfALineCountInIdOrderAtEveryLineLength) {
  for (const std::uint32_t repeats : {1u, 3000u, 22000u}) {
    std::string line;
    for (std::uint32_t r = 0; r < repeats; ++r) line += "word Word WORD ";
    Pages pages;
    pages.page(1, {"before", line});
    const Built built = pages.build(1, std::size_t{1} << 20);
    ASSERT_EQ(built.occurrences.size(), 1 + 3 * std::size_t{repeats});
    for (std::uint32_t i = 0; i < 3 * repeats; ++i) {
      const Occurrence& o = built.occurrences[1 + i];
      const std::uint32_t id_place = 2 - i % 3;  // WORD first, word last
      ASSERT_EQ(o.number, id_place * repeats + i / 3 + 1) << repeats << " " << i;
      ASSERT_EQ(o.last_on_page, 3 * repeats);
    }
  }
}

TEST(WordIndexTest, WordsHoldingNbspAreLeftOutInAnyLetterCase) {
  Pages pages;
  pages.page(1, {"a&nbsp;b x&NBSP;y nbsp keep"});
  const Built built = pages.build(1);
  const WordIndex& index = built.index;
  std::vector<std::string> words;
  for (const Occurrence& o : built.occurrences) words.emplace_back(index.spellings[o.spelling]);
  EXPECT_EQ(words, (std::vector<std::string>{"nbsp", "keep"}));
  EXPECT_EQ(index.words[built.occurrences[0].word].id().view(), "id00000001");
}

TEST(WordIndexTest, NextPageAndLastOccurrenceOnPage) {
  Pages pages;
  pages.page(1, {"tide tide"});
  pages.page(2, {"other"});
  pages.page(3, {"tide"});
  pages.page(4, {"tide tide tide"});
  const Built built = pages.build(9);
  const WordIndex& index = built.index;
  const auto next = [&index](const Occurrence& o) {
    return o.next_page < 0 ? std::string() : index.pages[static_cast<std::size_t>(o.next_page)];
  };
  const Occurrence& first = find_occurrence(built, "page_01.htm", 1, 1);
  const Occurrence& second = find_occurrence(built, "page_01.htm", 1, 6);
  EXPECT_EQ(next(first), "page_03.htm");
  EXPECT_EQ(next(second), "page_03.htm");
  EXPECT_EQ(first.last_on_page, 2u);
  EXPECT_EQ(next(find_occurrence(built, "page_03.htm", 1, 1)), "page_04.htm");
  EXPECT_EQ(find_occurrence(built, "page_03.htm", 1, 1).last_on_page, 3u);
  const Occurrence& last = find_occurrence(built, "page_04.htm", 1, 11);
  EXPECT_EQ(next(last), "");
  EXPECT_EQ(last.number, 6u);
  EXPECT_EQ(last.last_on_page, 6u);
}

TEST(WordIndexTest, AWordHoldingAnotherWordsIdJoinsItsOccurrenceFileAndCounts) {
  Pages pages;
  // "aid00000001" sorts first (id00000000) with one record, so "zed" is
  // id00000001, which the first word's text holds. zed's occurrence file:
  // that line (page 2), then zed's own lines of pages 1, 1 and 3.
  pages.page(1, {"zed zed"});
  pages.page(2, {"aid00000001"});
  pages.page(3, {"zed"});
  const Built built = pages.build(9);
  const WordIndex& index = built.index;
  const Occurrence& on_page_1 = find_occurrence(built, "page_01.htm", 1, 5);
  ASSERT_EQ(index.words[on_page_1.word].id().view(), "id00000001");
  EXPECT_EQ(on_page_1.number, 2u);
  // The run of lines naming page 1 is lines 2 and 3 of the file.
  EXPECT_EQ(on_page_1.last_on_page, 3u);
  EXPECT_EQ(index.pages[static_cast<std::size_t>(on_page_1.next_page)], "page_03.htm");
  EXPECT_EQ(find_occurrence(built, "page_03.htm", 1, 1).last_on_page, 4u);
  // The foreign line counts for zed in the home index.
  EXPECT_EQ(index.foreign_line_count(0, on_page_1.word), 1u);
}

TEST(WordIndexTest, APageNameInAWordExtendsTheRunOfLinesNamingThatPage) {
  Pages pages;
  // The word "page_01.htm" on pages 1 and 2: both lines of its occurrence
  // file name page_01, so on page 1 its last occurrence is number 2.
  pages.page(1, {"page_01.htm"});
  pages.page(2, {"page_01.htm"});
  const Built built = pages.build(9);
  const WordIndex& index = built.index;
  const Occurrence& on_page_1 = find_occurrence(built, "page_01.htm", 1, 1);
  EXPECT_EQ(on_page_1.last_on_page, 2u);
  EXPECT_EQ(index.pages[static_cast<std::size_t>(on_page_1.next_page)], "page_02.htm");
  EXPECT_EQ(find_occurrence(built, "page_02.htm", 1, 1).last_on_page, 2u);
}

TEST(WordIndexTest, PageGroupsTakeFileCountPagesWithWords) {
  struct Case {
    std::int64_t file_count;
    bool second_page_has_words;
    std::vector<std::vector<std::string>> groups;
  };
  for (const Case& c : std::vector<Case>{
           {3, true, {{"page_01.htm", "page_02.htm", "page_03.htm"}, {"page_04.htm"}}},
           // A page without words takes no place; the group after a full one
           // stays empty.
           {3, false, {{"page_01.htm", "page_03.htm", "page_04.htm"}, {}}},
           {1, true, {{"page_01.htm", "page_02.htm", "page_03.htm", "page_04.htm"}}},
       }) {
    Pages pages;
    pages.page(1, {"one"});
    pages.page(2, {c.second_page_has_words ? "two" : "<b>"});
    pages.page(3, {"three"});
    pages.page(4, {"four"});
    const Built built = pages.build(c.file_count);
  const WordIndex& index = built.index;
    std::vector<std::vector<std::string>> groups;
    for (const PageGroup& group : index.groups) {
      groups.emplace_back();
      for (std::uint32_t page : group.pages) groups.back().push_back(index.pages[page]);
    }
    EXPECT_EQ(groups, c.groups) << "file_count " << c.file_count;
    EXPECT_EQ(index.group_count(), static_cast<std::int64_t>(c.groups.size()));
  }
}

TEST(WordIndexTest, ColumnsPastAMillionSortAsTextInTheIdOrder) {
  Pages pages;
  // "zzz" at column 1,000,001 sorts before "zzz" at column 999,996: a
  // seven-digit column is its digits alone, and "1" < "9".
  std::string line(999995, 'x');
  line += " zzz zzz";
  pages.page(1, {line});
  const Built built = pages.build(1);
  const Occurrence& early = find_occurrence(built, "page_01.htm", 1, 999997);
  const Occurrence& late = find_occurrence(built, "page_01.htm", 1, 1000001);
  EXPECT_EQ(late.number, 1u);
  EXPECT_EQ(early.number, 2u);
  // The position order keeps the text order of the columns too.
  EXPECT_EQ(built.occurrences.back().column, 999997u);
}

// Every occurrence comes through the read-ahead once and in order, for
// streams shorter than, as long as, and longer than what it holds.
TEST(OccurrencesAheadTest, PassesEveryOccurrenceInOrder) {
  WordIndex index;
  for (int w = 0; w < 40; ++w) {
    index.words.push_back({static_cast<std::uint64_t>(w)});
    index.spellings.add("w" + std::to_string(w));
  }
  for (const std::uint32_t length : {0u, 1u, 8u, 15u, 16u, 17u, 100u}) {
    SCOPED_TRACE(length);
    TestEnv t;
    SpillFiles files(*t.fs);
    Spool<Occurrence> source(files, 1 << 20);
    for (std::uint32_t i = 0; i < length; ++i) {
      Occurrence o;
      o.word = o.spelling = (i * 7) % 40;
      o.number = i;
      source.add(o);
    }
    source.rewind();
    OccurrencesAhead ahead(source, index);
    Occurrence o;
    std::uint32_t expected = 0;
    while (ahead.next(o)) {
      EXPECT_EQ(o.number, expected);
      EXPECT_EQ(o.word, (expected * 7) % 40);
      ++expected;
    }
    EXPECT_EQ(expected, length);
    EXPECT_FALSE(ahead.next(o));
  }
}

}  // namespace
}  // namespace docbase
