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

// The reader takes the file in chunks of this many bytes; a line or field
// that ends at a chunk's end must come out the same as anywhere else.
constexpr std::size_t kReaderChunk = 1 << 16;

// Field lengths around the limit, each followed by every kind of separator,
// at the start of the file and ending exactly at the end of the reader's
// first chunk (a filler line before it).
TEST(RecordFiles, FieldsAroundTheLimitWithEverySeparator) {
  TestEnv t;
  const std::vector<std::string> separators = {",", "\r\n", "\n", "\r", ""};
  for (const bool quoted : {true, false}) {
    for (const std::size_t length : {kFieldMax - 1, kFieldMax, kFieldMax + 1}) {
      for (const std::string& separator : separators) {
        for (const bool at_chunk_end : {false, true}) {
          const std::string field(length, quoted ? 'q' : 'p');
          const std::string opening = quoted ? "\"" : "";
          // The filler line and its LF end where the field begins.
          const std::size_t filler =
              at_chunk_end ? kReaderChunk - std::min(length, kFieldMax) - opening.size() - 1 : 0;
          std::string text = at_chunk_end ? std::string(filler, 'f') + "\n" : "";
          text += opening + field + (quoted ? "\"" : "") + separator;
          const bool last = separator.empty();
          if (!last) text += "\"after\"\r\n";
          SCOPED_TRACE(::testing::Message() << (quoted ? "quoted " : "plain ") << length
                                          << " separator " << ::testing::PrintToString(separator)
                                          << (at_chunk_end ? " at the chunk end" : ""));
          t.dir.write("f.txt", text);
          TextReader in(*t.fs, "f.txt");
          if (at_chunk_end) {
            EXPECT_EQ(in.read_line(), std::string(filler, 'f'));
          }
          if (length <= kFieldMax) {
            EXPECT_EQ(in.read_field(), field);
          } else {
            // Cut at the limit; the rest, a plain field, keeps the closing quote.
            EXPECT_EQ(in.read_field(), field.substr(0, kFieldMax));
            EXPECT_EQ(in.read_field(), field.substr(kFieldMax) + (quoted ? "\"" : ""));
          }
          if (!last) {
            EXPECT_EQ(in.read_field(), "after");
          }
          EXPECT_TRUE(in.at_end());
        }
      }
    }
  }
}

TEST(RecordFiles, RecordsWithFieldsAroundTheLimitReadBackEqual) {
  TestEnv t;
  const std::vector<std::string> a = {std::string(kFieldMax - 1, 'a'), "", "x"};
  const std::vector<std::string> b = {"y", std::string(kFieldMax, 'b'), std::string(kFieldMax, 'c')};
  const std::vector<std::string> c = {std::string(kFieldMax + 1, 'd'), "z"};
  {
    TextWriter out(*t.fs, "r.txt");
    out.write_record(a);
    out.write_record(b);
    out.write_record(c);
  }
  TextReader in(*t.fs, "r.txt");
  EXPECT_EQ(in.read_record(3), a);
  EXPECT_EQ(in.read_record(3), b);
  // The longer field is cut and shifts the record by one field.
  EXPECT_EQ(in.read_record(3),
            (std::vector<std::string>{std::string(kFieldMax, 'd'), "d\"", "z"}));
  EXPECT_TRUE(in.at_end());
}

TEST(LineFiles, LinesAroundTheFieldLimitAndTheChunkEnd) {
  TestEnv t;
  const std::vector<std::string> line_ends = {"\r\n", "\n", "\r"};
  for (const std::size_t length : {kFieldMax - 1, kFieldMax, kFieldMax + 1, kReaderChunk - 1,
                                   kReaderChunk, kReaderChunk + 1}) {
    for (const std::string& line_end : line_ends) {
      SCOPED_TRACE(::testing::Message() << length << " " << ::testing::PrintToString(line_end));
      const std::string line(length, 'l');
      t.dir.write("l.txt", line + line_end + line + line_end + "end");
      EXPECT_EQ(all_lines(*t.fs, "l.txt"), (std::vector<std::string>{line, line, "end"}));
      t.dir.write("l.txt", line);
      EXPECT_EQ(all_lines(*t.fs, "l.txt"), std::vector<std::string>{line});
    }
  }
}

// Every line of a file read in pieces of each size from one byte up: the
// pieces of a line make the line, the last piece says so, and a line end
// right after a full piece belongs to it (also a CR LF split by the buffer).
TEST(LineFiles, PiecesOfEverySizeMakeTheLines) {
  TestEnv t;
  const std::string text = "one\r\ntwo\nthree\rfour\r\n\r\n" + std::string(kReaderChunk - 1, 'x') +
                           "\r\n\r" + std::string(7, 'y');
  t.dir.write("p.txt", text);
  const std::vector<std::string> lines = all_lines(*t.fs, "p.txt");
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                 kReaderChunk - 1, kReaderChunk, std::string::npos}) {
    SCOPED_TRACE(size);
    TextReader in(*t.fs, "p.txt");
    std::vector<std::string> read;
    while (!in.at_end()) {
      std::string line;
      while (true) {
        std::string piece;
        const bool ended = in.read_line_piece(piece, size);
        EXPECT_LE(piece.size(), size);
        line += piece;
        if (ended) break;
        EXPECT_EQ(piece.size(), size) << "a piece that does not end its line is full";
      }
      read.push_back(line);
    }
    EXPECT_EQ(read, lines);
    EXPECT_EQ(in.offset(), text.size());
  }
}

TEST(LineFiles, SkippedBytesAreCountedInTheOffset) {
  TestEnv t;
  t.dir.write("s.txt", "abc\r\n" + std::string(kReaderChunk + 10, 'z') + "\r\nlast");
  TextReader in(*t.fs, "s.txt");
  EXPECT_EQ(in.read_line(), "abc");
  EXPECT_EQ(in.offset(), 5u);
  in.skip_bytes(kReaderChunk + 12);
  EXPECT_EQ(in.offset(), kReaderChunk + 17);
  EXPECT_EQ(in.read_line(), "last");
  in.skip_bytes(3);  // past the end: nothing more
  EXPECT_TRUE(in.at_end());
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
