// Times the word index stages, extraction to group records, on synthetic
// numbered pages: a skewed vocabulary of 20000 words, a few tags, and the
// two page groups of a normal run (every page but the last, then the last).
//
//   index_bench --benchmark_filter=IndexStages
//
// Each stage's wall and processor time are counters (seconds);
// "occurrences" is the number of word records.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "index/index.h"
#include "platform/posix_env.h"
#include "run/context.h"
#include "run/text_files.h"

namespace docbase {
namespace {

class QuietConsole : public Console {
 public:
  void write(std::string_view) override {}
  void write_error(std::string_view) override {}
  void clear() override {}
  int width() override { return 80; }
  KeyPoll poll_key() override { return {}; }
  void pause() override {}
  std::optional<std::string> read_line() override { return std::nullopt; }
  bool input_is_terminal() override { return false; }
};

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "docbase_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A small fixed generator, so that every run indexes the same text.
struct Lcg {
  std::uint64_t state = 88172645463325252ull;
  std::uint64_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
  }
  double unit() { return static_cast<double>(next() % 1000000) / 1000000.0; }
};

std::string vocabulary_word(std::uint64_t index) {
  static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo",
                                    "ben", "dor", "fel", "gar", "hul", "jin", "pex", "wum"};
  std::string word;
  do {
    word += syllables[index % 16];
    index /= 16;
  } while (index > 0);
  if (word.size() < 3) word += "x";
  return word;
}

// pages numbered pages of lines_per_page lines; returns the page count.
void write_pages(const std::string& root, int pages, int lines_per_page, int words_per_line) {
  constexpr double kVocabulary = 20000;
  Lcg random;
  for (int p = 1; p <= pages; ++p) {
    char name[32];
    std::snprintf(name, sizeof name, "page_%04d.htm", p);
    std::ofstream out(std::filesystem::path(root) / name, std::ios::binary);
    out << "<html><head><title>page</title></head><body>\r\n";
    std::string line;
    for (int l = 0; l < lines_per_page; ++l) {
      line = "<br>";
      const int words = 1 + static_cast<int>(random.next() % static_cast<unsigned>(2 * words_per_line - 1));
      for (int w = 0; w < words; ++w) {
        // Log-uniform ranks: a few words are very common, most are rare.
        const auto rank = static_cast<std::uint64_t>(std::pow(kVocabulary, random.unit()));
        std::string word = vocabulary_word(rank);
        if (random.next() % 20 == 0) word = "<b>" + word + "</b>";
        if (random.next() % 7 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        line += (w ? " " : "") + word;
      }
      out << line << "\r\n";
    }
    out << "</body></html>\r\n";
  }
}

// Wall and processor time of one stage, as counters name_s and name_cpu_s.
class StageTimer {
 public:
  explicit StageTimer(benchmark::State& state) : state_(state) {}
  template <typename Stage>
  void time(const std::string& name, Stage&& stage) {
    const auto wall = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    stage();
    state_.counters[name + "_s"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    state_.counters[name + "_cpu_s"] = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  }

 private:
  benchmark::State& state_;
};

void BM_IndexStages(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const int lines = static_cast<int>(state.range(1));
  const int words = static_cast<int>(state.range(2));
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir;
    write_pages(dir.path(), pages, lines, words);
    auto fs = make_posix_file_system(dir.path());
    QuietConsole console;
    auto clock = make_posix_clock();
    Env env{*fs, console, *clock};
    RunContext ctx(env, BuildSettings{"www.example.com.cpp", "www.example.org",
                                      "http://www.google.com/search?q="});
    ctx.file_count = pages - 1;
    state.ResumeTiming();

    StageTimer timer(state);
    timer.time("1_extract", [&] { extract_words(ctx); });
    timer.time("2_number", [&] { number_words(ctx); });
    timer.time("3_groups", [&] { form_page_groups(ctx); });
    timer.time("4_lists", [&] { collect_group_lists(ctx); });
    timer.time("5_records", [&] { write_group_records(ctx); });

    state.PauseTiming();
    std::int64_t occurrences = 0;
    TextReader records(*fs, "wrd_08.txt");
    while (!records.at_end()) {
      records.read_line();
      ++occurrences;
    }
    state.counters["occurrences"] = static_cast<double>(occurrences);
    state.ResumeTiming();
  }
}
// pages, lines per page, mean words per line
BENCHMARK(BM_IndexStages)
    ->Args({5, 2000, 4})
    ->Args({20, 2000, 4})
    ->Args({200, 2000, 4})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The line sort alone on n lines of 40 bytes: its pass count grows with
// the chunk count (each pass merges the previous result with 49 chunks).
void BM_SortLines(benchmark::State& state) {
  const auto n = static_cast<std::int64_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir;
    {
      Lcg random;
      std::ofstream out(std::filesystem::path(dir.path()) / "in.txt", std::ios::binary);
      for (std::int64_t i = 0; i < n; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "\"%012llu\",\"page_0001.htm\",\"  %8lld\"\r\n",
                      static_cast<unsigned long long>(random.next()), static_cast<long long>(i));
        out << line;
      }
    }
    auto fs = make_posix_file_system(dir.path());
    QuietConsole console;
    auto clock = make_posix_clock();
    Env env{*fs, console, *clock};
    RunContext ctx(env, BuildSettings{"www.example.com.cpp", "www.example.org",
                                      "http://www.google.com/search?q="});
    ctx.sort_input = "in.txt";
    ctx.sort_output = "out.txt";
    state.ResumeTiming();
    sort_lines(ctx);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortLines)
    ->Arg(100000)
    ->Arg(400000)
    ->Arg(1600000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace docbase

BENCHMARK_MAIN();
