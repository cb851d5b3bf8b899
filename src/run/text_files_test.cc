#include "run/text_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/records.h"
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

TEST(LineFiles, WriterEndsEveryLineInCrLf) {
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
  EXPECT_EQ(t.dir.read("w.txt"), "a\r\nbc\r\n\r\n 12");
}

// Pieces of sizes around the copies' own cases (up to 8 and 16 bytes), the
// buffer's growth, the write chunk and past the largest buffer, alone and
// several at once: the file holds each byte once, in order.
// Pieces of every size around the buffer's and the disk block's sizes,
// written one by one, together, and as lines; returns what the file must
// hold.
std::string write_pieces_of_every_size(TextWriter& out) {
  const std::size_t sizes[] = {0,       1,          7,          8,         9,         15,
                               16,      17,         4095,       4097,      65537,     (1 << 20) - 3,
                               1 << 20, (3 << 20) + 5, (5 << 20) + 1, 100,      2};
  std::string expected;
  char next = 'a';
  const auto piece = [&next](std::size_t size) {
    std::string text(size, next);
    for (std::size_t i = 0; i < size; i += 7) text[i] = static_cast<char>('0' + i % 10);
    next = next == 'z' ? 'a' : static_cast<char>(next + 1);
    return text;
  };
  for (const std::size_t size : sizes) {
    const std::string one = piece(size);
    out.write_text(one);
    expected += one;
    const std::string a = piece(size / 3), b = piece(size), c = piece(5);
    out.write_pieces(a, b, std::string_view(c), "|");
    expected += a + b + c + "|";
    out.write_line(a);
    expected += a + "\r\n";
  }
  return expected;
}

// Through the system's cache and past it, on the real file system: the
// file holds every byte in order.
class WriterCaching : public ::testing::TestWithParam<TextWriter::Caching> {};

INSTANTIATE_TEST_SUITE_P(BothWays, WriterCaching,
                         ::testing::Values(TextWriter::Caching::ordinary,
                                           TextWriter::Caching::past_cache));

TEST_P(WriterCaching, WriterKeepsEveryPieceWhateverItsSize) {
  TestEnv t;
  std::string expected;
  {
    TextWriter out(*t.fs, "p.txt", GetParam());
    expected = write_pieces_of_every_size(out);
    out.close();
  }
  const std::string written = t.dir.read("p.txt");
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
}

// A file that keeps what it is given, and how: whether past the cache, at
// which offset, from which address. It may fail the writing past the cache
// from a given call on, as a full disk does.
class RecordingFile : public OutputFile {
 public:
  struct Write {
    bool past_cache;
    std::uint64_t offset;
    std::uintptr_t address;
    std::size_t size;
  };
  RecordingFile(std::string* bytes, std::vector<Write>* writes, int fail_from = -1)
      : bytes_(*bytes), writes_(*writes), fail_from_(fail_from) {}
  void write(std::string_view bytes) override { take(false, bytes); }
  void write_past_cache(std::string_view bytes) override {
    if (fail_from_ >= 0 && past_cache_calls_++ >= fail_from_) {
      throw WriteFailure("p.txt", "No space left on device");
    }
    take(true, bytes);
  }
  void close() override {}

 private:
  void take(bool past_cache, std::string_view bytes) {
    writes_.push_back({past_cache, bytes_.size(), reinterpret_cast<std::uintptr_t>(bytes.data()),
                       bytes.size()});
    bytes_.append(bytes);
  }
  std::string& bytes_;
  std::vector<Write>& writes_;
  int fail_from_;
  int past_cache_calls_ = 0;
};

TEST(PastCacheWriting, WholeBlocksAtBlockBoundariesAndTheRestInOrder) {
  std::string bytes;
  std::vector<RecordingFile::Write> writes;
  std::string expected;
  {
    TextWriter out(std::make_unique<RecordingFile>(&bytes, &writes), TextWriter::Caching::past_cache);
    expected = write_pieces_of_every_size(out);
    out.close();
  }
  ASSERT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(bytes == expected);
  std::size_t past_cache = 0;
  for (const auto& w : writes) {
    if (!w.past_cache) continue;
    ++past_cache;
    EXPECT_EQ(w.offset % kPastCacheBlock, 0u);
    EXPECT_EQ(w.address % kPastCacheBlock, 0u);
    EXPECT_EQ(w.size % kPastCacheBlock, 0u);
    EXPECT_GT(w.size, 0u);
  }
  EXPECT_GE(past_cache, 3u) << "the large pieces went past the cache in whole chunks";
}

TEST(PastCacheWriting, OrdinaryWriterNeverAsksForIt) {
  std::string bytes;
  std::vector<RecordingFile::Write> writes;
  TextWriter out(std::make_unique<RecordingFile>(&bytes, &writes));
  write_pieces_of_every_size(out);
  out.close();
  for (const auto& w : writes) EXPECT_FALSE(w.past_cache);
}

// The chunks past the cache are written on a thread of their own; a
// failure there stops the writer at its next chunk or at its close, with
// the file's name, and nothing written after it reaches the file.
TEST(PastCacheWriting, FailureBehindStopsTheWriter) {
  for (const int fail_from : {0, 1, 4}) {
    SCOPED_TRACE("failing from chunk " + std::to_string(fail_from));
    std::string bytes;
    std::vector<RecordingFile::Write> writes;
    TextWriter out(std::make_unique<RecordingFile>(&bytes, &writes, fail_from),
                   TextWriter::Caching::past_cache);
    try {
      write_pieces_of_every_size(out);
      out.close();
      ADD_FAILURE() << "the failure was lost";
    } catch (const WriteFailure& failure) {
      EXPECT_EQ(failure.path(), "p.txt");
    }
    std::size_t past_cache = 0;
    for (const auto& w : writes) past_cache += w.past_cache ? 1 : 0;
    EXPECT_EQ(past_cache, static_cast<std::size_t>(fail_from));
  }
}

// A writer left behind by another failure, with a chunk on its way and one
// failed, is let go without a word.
TEST(PastCacheWriting, WriterLeftByAnotherFailureEndsQuietly) {
  std::string bytes;
  std::vector<RecordingFile::Write> writes;
  EXPECT_THROW(
      {
        TextWriter out(std::make_unique<RecordingFile>(&bytes, &writes, 1),
                       TextWriter::Caching::past_cache);
        out.write_text(std::string(3 << 20, 'x'));
        throw std::runtime_error("elsewhere");
      },
      std::runtime_error);
}

// The reader takes the file in chunks of this many bytes; a line that ends
// at a chunk's end must come out the same as anywhere else.
constexpr std::size_t kReaderChunk = 1 << 16;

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

TEST(LineFiles, RewindReadsFromTheStartAgain) {
  TestEnv t;
  t.dir.write("r.txt", "1\r\n2\r\n");
  TextReader in(*t.fs, "r.txt");
  EXPECT_EQ(in.read_line(), "1");
  in.rewind();
  EXPECT_EQ(in.read_line(), "1");
  EXPECT_EQ(in.read_line(), "2");
  EXPECT_TRUE(in.at_end());
}

TEST(TextWriterFailure, FileThatCannotBeCreatedStopsTheRun) {
  TestEnv t;
  EXPECT_THROW(TextWriter(*t.fs, "no_such_folder\\x.txt"), WriteFailure);
}

}  // namespace
}  // namespace docbase
