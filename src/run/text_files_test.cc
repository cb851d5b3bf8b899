#include "run/text_files.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TestEnv;

std::vector<std::string> all_lines(FileSystem& fs, const std::string& path) {
  TextReader reader(fs, path);
  std::vector<std::string> lines;
  while (!reader.at_end()) lines.push_back(reader.read_line());
  return lines;
}

TEST(LineFiles, LineEndsOfEveryKind) {
  TestEnv t;
  t.dir.write("a.txt", "one\r\ntwo\nthree\rfour\r\n\r\nlast");
  EXPECT_EQ(all_lines(*t.fs, "a.txt"),
            (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
  t.dir.write("b.txt", "x\r\n");
  EXPECT_EQ(all_lines(*t.fs, "b.txt"), (std::vector<std::string>{"x"}));
  t.dir.write("c.txt", "");
  EXPECT_TRUE(all_lines(*t.fs, "c.txt").empty());
  EXPECT_TRUE(all_lines(*t.fs, "missing.txt").empty());
}

TEST(LineFiles, HugeLineAcrossBufferBoundaries) {
  TestEnv t;
  const std::string huge(300000, 'w');
  t.dir.write("h.txt", "a\r" + huge + "\r\nb");
  EXPECT_EQ(all_lines(*t.fs, "h.txt"), (std::vector<std::string>{"a", huge, "b"}));
}

TEST(LineFiles, WriterEndsEveryLineInCrLfAndAppends) {
  TestEnv t;
  {
    TextWriter out(*t.fs, "w.txt");
    out.write_line("a");
    out.write_text("b");
    out.write_text("c");
    out.write_line();
    out.write_line();
    out.write_text(" 12");
    out.close();
  }
  {
    TextWriter out(*t.fs, "W.TXT", TextWriter::append);  // the same file, any case
    out.write_line("z");
  }
  EXPECT_EQ(t.dir.read("w.txt"), "a\r\nbc\r\n\r\n 12z\r\n");
}

TEST(RecordFiles, WrittenRecordsReadBack) {
  TestEnv t;
  {
    TextWriter out(*t.fs, "r.txt");
    out.write_record({"a b", "", "c"});
    out.write_record(std::vector<std::string>{"x,y", "  7"});
  }
  EXPECT_EQ(t.dir.read("r.txt"), "\"a b\",\"\",\"c\"\r\n\"x,y\",\"  7\"\r\n");
  TextReader in(*t.fs, "r.txt");
  EXPECT_EQ(in.read_record(3), (std::vector<std::string>{"a b", "", "c"}));
  EXPECT_EQ(in.read_record(2), (std::vector<std::string>{"x,y", "  7"}));
  EXPECT_TRUE(in.at_end());
  // Reading past the end yields empty fields.
  EXPECT_EQ(in.read_field(), "");
}

TEST(RecordFiles, FieldRules) {
  TestEnv t;
  // Plain fields keep inner and trailing blanks; a quote after the first
  // byte is ordinary; a line end ends an open quote; fields stream across
  // lines.
  t.dir.write("f.txt", "  plain  text ,a\"b\" ,\"open\r\n\t\"q\"  ,last\r\nnext\n");
  TextReader in(*t.fs, "f.txt");
  EXPECT_EQ(in.read_field(), "plain  text ");
  EXPECT_EQ(in.read_field(), "a\"b\" ");
  EXPECT_EQ(in.read_field(), "open");
  EXPECT_EQ(in.read_field(), "q");
  EXPECT_EQ(in.read_field(), "last");
  EXPECT_EQ(in.read_field(), "next");
  EXPECT_TRUE(in.at_end());
}

TEST(RecordFiles, LongFieldIsCutAndItsRestStartsTheNextField) {
  TestEnv t;
  const std::string word(kFieldMax + 10, 'x');
  {
    TextWriter out(*t.fs, "long.txt");
    out.write_record({word, "after"});
  }
  TextReader in(*t.fs, "long.txt");
  EXPECT_EQ(in.read_field(), std::string(kFieldMax, 'x'));
  EXPECT_EQ(in.read_field(), std::string(10, 'x') + "\"");
  EXPECT_EQ(in.read_field(), "after");
}

TEST(RecordFiles, RewindReadsFromTheStartAgain) {
  TestEnv t;
  t.dir.write("r.txt", "\"1\"\r\n\"2\"\r\n");
  TextReader in(*t.fs, "r.txt");
  EXPECT_EQ(in.read_field(), "1");
  in.rewind();
  EXPECT_EQ(in.read_field(), "1");
  EXPECT_EQ(in.read_field(), "2");
}

TEST(TextWriterFailure, FileThatCannotBeCreatedStopsTheRun) {
  TestEnv t;
  EXPECT_THROW(TextWriter(*t.fs, "no_such_folder\\x.txt"), WriteFailure);
}

}  // namespace
}  // namespace docbase
