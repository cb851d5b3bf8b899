// Memory within the budget whatever the shape of the texts: the real
// program runs with DOCBASE_MEMORY_BUDGET=16 on one line of 64 MB without a
// line end, a sparse file of 64 MB, a word of 4 MB, 2 million occurrences of
// a word that needs the general reading, and a plain collection. Its peak
// resident memory on four threads stays within the budget and a fixed
// allowance, and each document base equals that of a run with the default
// budget on one thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/e2e_support.h"

namespace docbase {
namespace {

namespace fs = std::filesystem;
using e2e::RunDirectory;
using e2e::RunResult;
using e2e::run_summary;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A sanitized build is slower, and its shadow memory inflates the resident
// memory: there the shapes are smaller and the memory is not checked.
constexpr std::uint64_t kScale = kSanitized ? 8 : 1;
constexpr long kBudgetMiB = 16;
constexpr long kAllowanceMiB = 64;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// A text written in chunks: the test stays small, as a child takes its
// parent's resident memory along until it starts the program.
class ChunkedText {
 public:
  explicit ChunkedText(const fs::path& path) : out_(path, std::ios::binary) {}
  ~ChunkedText() { flush(); }
  ChunkedText(const ChunkedText&) = delete;
  ChunkedText& operator=(const ChunkedText&) = delete;

  void add(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= kMiB) flush();
  }
  void repeat(std::string_view bytes, std::uint64_t times) {
    for (; times > 0; --times) add(bytes);
  }

 private:
  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  std::ofstream out_;
  std::string buffer_;
};

// Words over 4096 bytes between blanks make no records, so the page keeps
// one line of text; a few short words at its start, past its millionth byte
// and at its end are annotated in it.
void one_long_line(const fs::path& txt_in) {
  ChunkedText text(txt_in / "line.txt");
  const std::string filler = std::string(5000, 'w') + " ";
  const std::uint64_t half = 32 * kMiB / kScale / filler.size();
  text.add("alpha beta ");
  text.repeat(filler, half);
  text.add("gamma delta ");
  text.repeat(filler, half);
  text.add("omega");
}

// Only NUL bytes and no line end, taking no disk.
void sparse_file(const fs::path& txt_in) {
  { std::ofstream create(txt_in / "sparse.txt"); }
  fs::resize_file(txt_in / "sparse.txt", 64 * kMiB / kScale);
}

void one_long_word(const fs::path& txt_in) {
  ChunkedText text(txt_in / "word.txt");
  text.add("before ");
  text.repeat(std::string(64 << 10, 'q'), 64 / kScale);
  text.add(" after\r\n");
}

// Byte 16 three times sorts before every other word, so its id is
// id00000000; "page_id00000000" holds "page_" and that id, so each of its
// occurrences is a line of two occurrence files that need the general
// reading.
void general_words(const fs::path& txt_in) {
  ChunkedText text(txt_in / "general.txt");
  text.add("\x10\x10\x10\r\n");
  std::string line;
  for (int i = 0; i < 10; ++i) line += "page_id00000000 ";
  text.repeat(line + "\r\n", 200000 / kScale);
}

// 20 texts of about 50 KB of words drawn from a small vocabulary.
void plain_collection(const fs::path& txt_in) {
  const std::vector<std::string> syllables = {"ka", "lo", "mir", "sen", "tu", "va", "dre", "qui",
                                              "ob", "nel", "has", "pi", "rum", "ze", "fo", "gal"};
  std::uint32_t state = 1;
  const auto draw = [&state](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int file = 1; file <= 20; ++file) {
    ChunkedText text(txt_in / ("text " + std::to_string(file) + ".txt"));
    for (int line = 0; line < 800; ++line) {
      std::string words;
      for (std::uint32_t w = 6 + draw(6); w > 0; --w) {
        for (std::uint32_t s = 1 + draw(3); s > 0; --s) words += syllables[draw(16)];
        words += ' ';
      }
      text.add(words + "\r\n");
    }
  }
}

struct Shape {
  const char* name;
  void (*make)(const fs::path& txt_in);
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

// A published file as a digest, its date and time lines masked. The pages
// and search pages hold no such lines and may be large: they are read in
// chunks.
std::uint64_t digest(const fs::path& path) {
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](std::string_view bytes) {
    for (const unsigned char c : bytes) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
  };
  const std::string name = path.filename().string();
  std::ifstream in(path, std::ios::binary);
  if (name.starts_with("page_") || name.starts_with("s_")) {
    std::string chunk(kMiB, '\0');
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
      mix(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
    }
    return hash;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  mix(e2e::mask_date_time(text));
  return hash;
}

std::map<std::string, std::uint64_t> published(const RunDirectory& run) {
  std::map<std::string, std::uint64_t> files;
  for (const std::string& name : run.names("htm_out")) {
    files[name] = digest(fs::path(run.path()) / "htm_out" / name);
  }
  return files;
}

// One unattended run on the given number of threads; budget nullptr: the
// build's default. The console names the run's directory as <dir>.
RunResult run_with_budget(const RunDirectory& run, const char* budget, const char* jobs) {
  if (budget != nullptr) ::setenv("DOCBASE_MEMORY_BUDGET", budget, 1);
  ::setenv("DOCBASE_JOBS", jobs, 1);
  RunResult result = run.run("\n", std::chrono::seconds(600));
  ::unsetenv("DOCBASE_MEMORY_BUDGET");
  ::unsetenv("DOCBASE_JOBS");
  for (std::string* text : {&result.out, &result.err}) {
    for (std::size_t at = text->find(run.path()); at != std::string::npos;
         at = text->find(run.path(), at)) {
      text->replace(at, run.path().size(), "<dir>");
    }
  }
  return result;
}

class MemoryBudget : public ::testing::TestWithParam<Shape> {};

TEST_P(MemoryBudget, PeakWithinTheBudgetAndTheBaseOfTheDefaultBudget) {
  const Shape& shape = GetParam();
  RunDirectory small_run(true);
  small_run.install_program();
  const fs::path txt_in = fs::path(small_run.path()) / "txt_in";
  fs::create_directories(txt_in);
  shape.make(txt_in);

  // The budget covers every thread together.
  const RunResult small = run_with_budget(small_run, "16", "4");
  ASSERT_FALSE(small.timed_out) << run_summary(small);
  ASSERT_EQ(small.exit_status, 0) << run_summary(small);
  std::cout << "[ memory ] " << shape.name << ": peak " << small.max_rss_kib / 1024
            << " MiB at a budget of " << kBudgetMiB << " MiB\n";
  if (!kSanitized) {
    EXPECT_LE(small.max_rss_kib, (kBudgetMiB + kAllowanceMiB) * 1024)
        << "peak resident memory in KiB";
  }
  const auto small_base = published(small_run);
  ASSERT_GE(small_base.size(), 6u);
  fs::remove_all(fs::path(small_run.path()) / "htm_out");

  // The same texts, linked, in a directory of their own.
  RunDirectory default_run(true);
  default_run.install_program();
  fs::create_directories(fs::path(default_run.path()) / "txt_in");
  for (const auto& text : fs::directory_iterator(txt_in)) {
    fs::create_hard_link(text.path(), fs::path(default_run.path()) / "txt_in" / text.path().filename());
  }
  const RunResult plain = run_with_budget(default_run, nullptr, "1");
  ASSERT_EQ(plain.exit_status, 0) << run_summary(plain);
  EXPECT_EQ(small.out, plain.out);
  EXPECT_EQ(small.err, plain.err);
  EXPECT_TRUE(published(default_run) == small_base)
      << "the document base differs from the default budget's";
}

INSTANTIATE_TEST_SUITE_P(Shapes, MemoryBudget,
                         ::testing::Values(Shape{"one_long_line", one_long_line},
                                           Shape{"sparse_file", sparse_file},
                                           Shape{"one_long_word", one_long_word},
                                           Shape{"general_words", general_words},
                                           Shape{"plain_collection", plain_collection}),
                         [](const ::testing::TestParamInfo<Shape>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace docbase
