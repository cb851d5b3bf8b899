/*
 * Checks that records written by write_record come back from RecordReader, and where they do not.
 * Tests write a file through TextWriter or directly, then read it field by field or by record and
 * usually end by asserting at_end, which shows that no stray field is left. The cases around
 * kFieldMax matter most to callers: a field that is too long shifts the fields after it.
 */
#include "reference/index/record_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace docbase::reference {
namespace {

using ::docbase::testing::TestEnv;

TEST(RecordFiles, WrittenRecordsReadBack) {
  TestEnv t;
  {
    // The block ends the writer's life before the file is read.
    TextWriter out(*t.fs, "r.txt");
    write_record(out, {"a b", "", "c"});
    // The vector goes through the other overload of write_record, and both must give the same
    // format.
    write_record(out, std::vector<std::string>{"x,y", "  7"});
  }
  EXPECT_EQ(t.dir.read("r.txt"), "\"a b\",\"\",\"c\"\r\n\"x,y\",\"  7\"\r\n");
  std::string line;
  append_record(line, {"", "q"});
  EXPECT_EQ(line, "\"\",\"q\"\r\n");
  RecordReader in(*t.fs, "r.txt");
  EXPECT_EQ(in.read_record(3), (std::vector<std::string>{"a b", "", "c"}));
  // The comma inside the quotes does not split the field, and the leading blanks of a quoted field
  // are kept.
  EXPECT_EQ(in.read_record(2), (std::vector<std::string>{"x,y", "  7"}));
  EXPECT_TRUE(in.at_end());
  // Reading past the end yields empty fields.
  EXPECT_EQ(in.read_field(), "");
  // A missing file is at its end at once.
  EXPECT_TRUE(RecordReader(*t.fs, "missing.txt").at_end());
}

TEST(RecordFiles, FieldRules) {
  TestEnv t;
  // Plain fields keep inner and trailing blanks; a quote after the first
  // byte is ordinary; a line end ends an open quote; fields stream across
  // lines.
  t.dir.write("f.txt", "  plain  text ,a\"b\" ,\"open\r\n\t\"q\"  ,last\r\nnext\n");
  RecordReader in(*t.fs, "f.txt");
  // Blanks before a plain field are skipped, those inside and after it are kept.
  EXPECT_EQ(in.read_field(), "plain  text ");
  EXPECT_EQ(in.read_field(), "a\"b\" ");
  EXPECT_EQ(in.read_field(), "open");
  // The tab before the quote and the blanks between the closing quote and the comma belong to no
  // field.
  EXPECT_EQ(in.read_field(), "q");
  EXPECT_EQ(in.read_field(), "last");
  EXPECT_EQ(in.read_field(), "next");
  EXPECT_TRUE(in.at_end());
}

// rewind has to clear the end state as well as the position, so both records are read again and
// not just the first.
TEST(RecordFiles, ARewindAtTheEndReadsTheRecordsAgain) {
  TestEnv t;
  t.dir.write("r.txt", "\"1\",\"a\"\r\n\"2\",\"b\"\r\n");
  RecordReader in(*t.fs, "r.txt");
  const auto first = in.read_record(2);
  const auto second = in.read_record(2);
  ASSERT_TRUE(in.at_end());
  in.rewind();
  EXPECT_EQ(in.read_record(2), first);
  EXPECT_EQ(in.read_record(2), second);
  EXPECT_EQ(second, (std::vector<std::string>{"2", "b"}));
}

// The opening quote is not counted in the limit: kFieldMax letters make the first field. The other
// ten start a field without a quote of its own, so the closing quote is ordinary text in it. Two
// written fields thus read back as three.
TEST(RecordFiles, LongFieldIsCutAndItsRestStartsTheNextField) {
  TestEnv t;
  const std::string word(kFieldMax + 10, 'x');
  {
    TextWriter out(*t.fs, "long.txt");
    write_record(out, {word, "after"});
  }
  RecordReader in(*t.fs, "long.txt");
  EXPECT_EQ(in.read_field(), std::string(kFieldMax, 'x'));
  EXPECT_EQ(in.read_field(), std::string(10, 'x') + "\"");
  EXPECT_EQ(in.read_field(), "after");
}

// Field lengths around the limit, each followed by every kind of separator.
TEST(RecordFiles, FieldsAroundTheLimitWithEverySeparator) {
  TestEnv t;
  // The empty separator stands for a field that ends with the file; nothing is written after it.
  const std::vector<std::string> separators = {",", "\r\n", "\n", "\r", ""};
  for (const bool quoted : {true, false}) {
    for (const std::size_t length : {kFieldMax - 1, kFieldMax, kFieldMax + 1}) {
      for (const std::string& separator : separators) {
        const std::string field(length, quoted ? 'q' : 'p');
        const std::string quote = quoted ? "\"" : "";
        std::string text = quote + field + quote + separator;
        const bool last = separator.empty();
        if (!last) text += "\"after\"\r\n";
        SCOPED_TRACE(::testing::Message() << (quoted ? "quoted " : "plain ") << length
                                          << " separator " << ::testing::PrintToString(separator));
        t.dir.write("f.txt", text);
        RecordReader in(*t.fs, "f.txt");
        // A field of exactly kFieldMax bytes is not cut, and its closing quote and separator go
        // with it. If they were left behind, an extra field would appear before "after".
        if (length <= kFieldMax) {
          EXPECT_EQ(in.read_field(), field);
        } else {
          // Cut at the limit; the rest, a plain field, keeps the closing quote.
          EXPECT_EQ(in.read_field(), field.substr(0, kFieldMax));
          EXPECT_EQ(in.read_field(), field.substr(kFieldMax) + quote);
        }
        if (!last) {
          EXPECT_EQ(in.read_field(), "after");
        }
        EXPECT_TRUE(in.at_end());
      }
    }
  }
}

TEST(RecordFiles, RecordsWithFieldsAroundTheLimitReadBackEqual) {
  TestEnv t;
  const std::vector<std::string> a = {std::string(kFieldMax - 1, 'a'), "", "x"};
  const std::vector<std::string> b = {"y", std::string(kFieldMax, 'b'), std::string(kFieldMax, 'c')};
  // One byte over the limit is enough to be cut, so this record of two fields has to be read as
  // three below.
  const std::vector<std::string> c = {std::string(kFieldMax + 1, 'd'), "z"};
  {
    TextWriter out(*t.fs, "r.txt");
    write_record(out, a);
    write_record(out, b);
    write_record(out, c);
  }
  RecordReader in(*t.fs, "r.txt");
  EXPECT_EQ(in.read_record(3), a);
  EXPECT_EQ(in.read_record(3), b);
  // The longer field is cut and shifts the record by one field.
  EXPECT_EQ(in.read_record(3),
            (std::vector<std::string>{std::string(kFieldMax, 'd'), "d\"", "z"}));
  EXPECT_TRUE(in.at_end());
}

TEST(RecordFiles, NumbersReadBackAsTheNearestInteger) {
  EXPECT_EQ(nearest_integer("  9"), 9);
  EXPECT_EQ(nearest_integer("     12"), 12);
  EXPECT_EQ(nearest_integer("2.5"), 3);
  EXPECT_EQ(nearest_integer("-2.5"), -3);
  EXPECT_EQ(nearest_integer("x"), 0);
  // Too large for a double, so the result is held at the upper limit.
  EXPECT_EQ(nearest_integer("1e400"), INT64_MAX);
  EXPECT_EQ(numbered_file("wrd_11_", 12), "wrd_11_12.txt");
}

}  // namespace
}  // namespace docbase::reference
