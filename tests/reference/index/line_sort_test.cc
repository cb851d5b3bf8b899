#include "reference/index/line_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "reference/index/index.h"
#include "reference/index/index_test_support.h"
#include "support/test_env.h"

namespace docbase::reference {
namespace {

using testing::crlf;
using testing::file_lines;
using testing::exit_status_of;
using testing::TestEnv;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// n lines of a few letters and digits, with repeats and case variants.
std::vector<std::string> random_lines(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  const std::string bytes = "aAbB0 _\"z\xc3\xa9";
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < n; ++i) {
    std::string line;
    const std::size_t length = random() % 6;
    for (std::size_t k = 0; k < length; ++k) line += bytes[random() % bytes.size()];
    lines.push_back(line);
  }
  return lines;
}

TEST(LineSortTest, ByteOrderKeepsDuplicatesAndEndsEveryLine) {
  TestEnv env;
  // The last line has no line end.
  env.dir.write("in.txt", "b\r\nB\nab\r\na\rb\r\n\r\nA\xc3\xa9\r\nAz");
  sort_lines(env.ctx, "in.txt", "out.txt");
  // Upper case first, a line before its extensions, bytes above 127 last.
  EXPECT_EQ(env.dir.read("out.txt"), crlf({"", "Az", "A\xc3\xa9", "B", "a", "ab", "b", "b"}));
}

TEST(LineSortTest, ChunksOf2000Lines) {
  TestEnv env;
  auto lines = random_lines(2000, 1);
  env.dir.write("in.txt", joined(lines));
  sort_lines(env.ctx, "in.txt", "out.txt");
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(env.dir.read("out.txt"), joined(lines));
  EXPECT_EQ(file_lines(*env.fs, "file_s_1.txt").size(), 2000u);
  EXPECT_FALSE(env.dir.exists("file_s_2.txt"));

  lines = random_lines(2001, 2);
  const std::string last = lines.back();
  env.dir.write("in.txt", joined(lines));
  sort_lines(env.ctx, "in.txt", "out.txt");
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(env.dir.read("out.txt"), joined(lines));
  EXPECT_EQ(file_lines(*env.fs, "file_s_1.txt").size(), 2000u);
  EXPECT_EQ(file_lines(*env.fs, "file_s_2.txt"), std::vector<std::string>{last});
  EXPECT_EQ(env.dir.read("sort_output.txt"), joined(lines));
}

TEST(LineSortTest, OneHundredTwentyChunksMergeInThreePasses) {
  TestEnv env;
  const std::size_t chunks = 120;
  auto lines = random_lines(chunks * kChunkLines, 3);
  env.dir.write("in.txt", joined(lines));
  // Chunk K as the chunk phase writes it.
  const auto chunk = [&](std::size_t k) {
    std::vector<std::string> part(lines.begin() + static_cast<long>((k - 1) * kChunkLines),
                                  lines.begin() + static_cast<long>(k * kChunkLines));
    std::stable_sort(part.begin(), part.end());
    return part;
  };
  const auto chunk_72 = chunk(72), chunk_100 = chunk(100), chunk_120 = chunk(120);

  sort_lines(env.ctx, "in.txt", "out.txt");
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(env.dir.read("out.txt"), joined(lines));

  // Pass 1 merged 50 chunks, deleted files 1..50 and renumbered 51..120 as
  // 2..71; pass 2 merged the first result with 49 more (198000 lines),
  // deleted 1..50 and renumbered 51..71 (chunks 100..120) as 2..22; pass 3
  // merged those 22 files. Higher numbers keep what the passes left there.
  EXPECT_EQ(file_lines(*env.fs, "file_s_1.txt").size(), 198000u);
  EXPECT_EQ(file_lines(*env.fs, "file_s_2.txt"), chunk_100);
  EXPECT_EQ(file_lines(*env.fs, "file_s_22.txt"), chunk_120);
  for (int k = 23; k <= 50; ++k) EXPECT_FALSE(env.dir.exists("file_s_" + std::to_string(k) + ".txt"));
  EXPECT_EQ(file_lines(*env.fs, "file_s_51.txt"), chunk_100);  // copied there in pass 1
  EXPECT_EQ(file_lines(*env.fs, "file_s_72.txt"), chunk_72);   // never touched
  EXPECT_EQ(file_lines(*env.fs, "file_s_120.txt"), chunk_120);
  EXPECT_FALSE(env.dir.exists("file_s_121.txt"));
}

TEST(LineSortTest, ThreeHundredChunksLeaveTheFilesOfSixPasses) {
  TestEnv env;
  const std::size_t chunks = 300;
  auto lines = random_lines(chunks * kChunkLines, 5);
  env.dir.write("in.txt", joined(lines));
  sort_lines(env.ctx, "in.txt", "out.txt");

  // Six passes cover 50, 99, 148, 197, 246 and 295 chunks; the last merges
  // the result of the first 295 with chunks 296 to 300, held in files 2 to 6.
  std::vector<std::string> earlier(lines.begin(), lines.begin() + 295 * kChunkLines);
  std::stable_sort(earlier.begin(), earlier.end());
  EXPECT_EQ(env.dir.read("file_s_1.txt"), joined(earlier));
  std::vector<std::string> chunk_300(lines.end() - kChunkLines, lines.end());
  std::stable_sort(chunk_300.begin(), chunk_300.end());
  EXPECT_EQ(file_lines(*env.fs, "file_s_6.txt"), chunk_300);
  EXPECT_FALSE(env.dir.exists("file_s_7.txt"));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(env.dir.read("out.txt"), joined(lines));
  EXPECT_EQ(env.dir.read("sort_output.txt"), joined(lines));
  // The sort's own temporaries are gone.
  for (const std::string& name : env.dir.names()) EXPECT_EQ(name.find(':'), std::string::npos) << name;
}

// Record lines whose word fills the record field's limit or passes it by a
// byte (ASCII and two-byte letters), among enough short ones for two chunks
// to be merged: every line comes out whole, and the records of words up to
// the limit read back with the words they were given.
TEST(LineSortTest, LinesAroundTheFieldLimitStayWhole) {
  TestEnv env;
  std::map<std::string, std::vector<std::string>> records;  // by line
  const auto add = [&](const std::string& word, const std::string& count) {
    records["\"" + word + "\",\"" + count + "\""] = {word, count};
  };
  for (std::size_t i = 0; i < kChunkLines; ++i) add("a" + to_text(i), " 1");
  for (const std::size_t length : {kFieldMax - 1, kFieldMax, kFieldMax + 1}) {
    add(std::string(length, 'w'), " 2");
    std::string two_byte_letters;
    while (two_byte_letters.size() + 2 <= length) two_byte_letters += "\xc3\xa9";
    add(two_byte_letters + std::string(length - two_byte_letters.size(), 'w'), " 3");
  }
  std::vector<std::string> lines;
  for (const auto& [line, fields] : records) lines.push_back(line);
  std::shuffle(lines.begin(), lines.end(), std::mt19937(8));
  env.dir.write("in.txt", joined(lines));
  sort_lines(env.ctx, "in.txt", "out.txt");

  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(env.dir.read("out.txt"), joined(lines));
  const auto sorted = file_lines(*env.fs, "out.txt");
  ASSERT_EQ(sorted.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string>& fields = records[lines[i]];
    if (fields[0].size() > kFieldMax) {
      EXPECT_EQ(sorted[i], lines[i]);
    } else {
      env.dir.write("line.txt", sorted[i] + "\r\n");
      EXPECT_EQ(RecordReader(*env.fs, "line.txt").read_record(2), fields);
    }
  }
}

TEST(LineSortTest, EarlierChunkFilesAreRemovedFirst) {
  TestEnv env;
  env.dir.write("file_s_7.txt", "stale\r\n");
  env.dir.write("in.txt", crlf({"b", "a"}));
  sort_lines(env.ctx, "in.txt", "out.txt");
  EXPECT_FALSE(env.dir.exists("file_s_7.txt"));
  EXPECT_FALSE(env.dir.exists("file_s_01.txt"));
  EXPECT_TRUE(env.dir.exists("null.txt"));
  EXPECT_EQ(env.dir.read("out.txt"), crlf({"a", "b"}));
}

TEST(LineSortTest, InputWithoutLinesGivesAnEmptyOutput) {
  TestEnv env;
  env.dir.write("out.txt", "old\r\n");
  env.dir.write("empty.txt", "");
  sort_lines(env.ctx, "empty.txt", "out.txt");
  EXPECT_EQ(env.dir.read("out.txt"), "");
  sort_lines(env.ctx, "missing.txt", "out2.txt");
  EXPECT_TRUE(env.dir.exists("out2.txt"));
  EXPECT_EQ(env.dir.read("out2.txt"), "");
  EXPECT_FALSE(env.dir.exists("file_s_1.txt"));
}

TEST(LineSortTest, FailureStops) {
  {
    TestEnv env;
    EXPECT_EQ(exit_status_of([&] { sort_lines(env.ctx, "", "out.txt"); }), 1);
    EXPECT_EQ(env.console.out, "");
  }
  {
    // The merge output cannot be created: a folder holds its name.
    TestEnv env;
    env.dir.write("in.txt", crlf({"b", "a"}));
    env.dir.make_dir("sort_output.txt");
    EXPECT_EQ(exit_status_of([&] { sort_lines(env.ctx, "in.txt", "out.txt"); }), 1);
    EXPECT_EQ(env.console.out,
              "---------- sort error ----------\n"
              "number of files > file.max\n"
              "file.max =  1\n"
              "sort.input$ = in.txt\n"
              "sort.output$ = out.txt\n"
              "file.name.02$ = sort_output.txt\n"
              "file.num.02 =  0\n");
    EXPECT_FALSE(env.dir.exists("out.txt"));
  }
}

}  // namespace
}  // namespace docbase::reference
