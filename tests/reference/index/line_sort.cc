// The on-disk line sort: sorted chunk files of at most kChunkLines lines,
// merged at most kFileMax at a time; after each pass the merged result
// becomes chunk file 1 and the unmerged chunks are renumbered after it.
#include <algorithm>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "reference/index/index.h"
#include "reference/index/line_sort.h"
#include "reference/index/record_files.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

namespace {

constexpr const char* kMergeOutput = "sort_output.txt";

std::string chunk_file(std::int64_t k) { return numbered_file("file_s_", k); }

void write_chunk(RunContext& ctx, std::vector<std::string>* lines, std::int64_t k) {
  std::stable_sort(lines->begin(), lines->end());
  TextWriter chunk(ctx.fs, chunk_file(k));
  for (const std::string& line : *lines) chunk.write_line(line);
  chunk.close();
  lines->clear();
}

// Copies a file over another; a copy that fails is a failed write and stops
// the run.
void copy_or_fail(FileSystem& fs, std::string_view from, std::string_view to) {
  const FsStatus status = fs.copy_file(from, to);
  if (status == FsStatus::ok) return;
  std::string reason = "the copy failed";
  switch (status) {
    case FsStatus::file_not_found: reason = "the file to copy does not exist"; break;
    case FsStatus::path_not_found: reason = "the folder does not exist"; break;
    case FsStatus::not_allowed: reason = "access denied"; break;
    default: break;
  }
  throw WriteFailure(std::string(to), reason);
}

[[noreturn]] void merge_output_failed(RunContext& ctx, const std::string& sort_input,
                                      const std::string& sort_output, std::int64_t m) {
  ctx.screen.line("---------- sort error ----------");
  ctx.screen.line("number of files > file.max");
  ctx.screen.line("file.max = " + integer_item(m));
  ctx.screen.line("sort.input$ = " + sort_input);
  ctx.screen.line("sort.output$ = " + sort_output);
  ctx.screen.line(std::string("file.name.02$ = ") + kMergeOutput);
  ctx.screen.line("file.num.02 = " + integer_item(0));
  throw ProgramExit{1};
}

// Merges sorted files into one, keeping at most kMergeFanIn files open:
// larger sets are merged in groups into temporaries first. Every line goes
// to emit in order.
constexpr std::size_t kMergeFanIn = 128;

// Working files of the sort itself, removed when it ends however it ends.
// The colon in their names keeps them out of every listing the program makes.
class Temporaries {
 public:
  explicit Temporaries(FileSystem& fs) : fs_(fs) {}
  ~Temporaries() {
    for (const auto& name : names_) fs_.remove_file(name);
  }
  Temporaries(const Temporaries&) = delete;
  Temporaries& operator=(const Temporaries&) = delete;
  std::string add(std::string_view kind) {
    names_.push_back("line-sort-" + std::string(kind) + "-" + std::to_string(names_.size() + 1) +
                     ":tmp");
    return names_.back();
  }

 private:
  FileSystem& fs_;
  std::vector<std::string> names_;
};

void merge_into(RunContext& ctx, Temporaries& temporaries, std::vector<std::string> inputs,
                const std::function<void(const std::string&)>& emit) {
  while (inputs.size() > kMergeFanIn) {
    std::vector<std::string> merged;
    for (std::size_t from = 0; from < inputs.size(); from += kMergeFanIn) {
      const std::size_t to = std::min(inputs.size(), from + kMergeFanIn);
      std::vector<std::string> group(inputs.begin() + static_cast<std::ptrdiff_t>(from),
                                     inputs.begin() + static_cast<std::ptrdiff_t>(to));
      merged.push_back(temporaries.add("merge"));
      TextWriter out(ctx.fs, merged.back());
      merge_into(ctx, temporaries, std::move(group),
                 [&out](const std::string& line) { out.write_line(line); });
      out.close();
    }
    inputs = std::move(merged);
  }

  std::vector<std::unique_ptr<TextReader>> files;
  std::vector<std::string> heads(inputs.size());
  // Smallest head on top; equal heads are equal lines, so ties need no rule.
  const auto greater = [&heads](std::size_t a, std::size_t b) { return heads[b] < heads[a]; };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(greater)> order(greater);
  for (const std::string& input : inputs) {
    files.push_back(std::make_unique<TextReader>(ctx.fs, input));
    const std::size_t i = files.size() - 1;
    if (files[i]->at_end()) continue;
    heads[i] = files[i]->read_line();
    order.push(i);
  }
  while (!order.empty()) {
    const std::size_t i = order.top();
    order.pop();
    // The file that gave the last line keeps giving lines while they stay
    // lowest: merged results come out in long stretches.
    while (true) {
      emit(heads[i]);
      if (files[i]->at_end()) break;
      heads[i] = files[i]->read_line();
      if (!order.empty() && heads[order.top()] < heads[i]) {
        order.push(i);
        break;
      }
    }
  }
}

// What each chunk file number holds once the merge passes are done: an
// original chunk, the merged result of the passes before the last, or
// nothing.
struct PassLayout {
  static constexpr std::int64_t kAbsent = 0;
  static constexpr std::int64_t kEarlierResult = -1;
  std::vector<std::int64_t> holds;      // by file number; index 0 unused
  std::int64_t merged_before_last = 0;  // chunks 1..this form the earlier result
  std::int64_t first_m = 0;             // files merged by the first pass
};

// Plays the passes through on file numbers alone: each pass but the last
// merges files 1 to m, deletes them, moves files m+1..N down to 2.., and
// puts its result in file 1; numbers above the new N keep what they held.
PassLayout plan_passes(std::int64_t count) {
  PassLayout layout;
  auto& holds = layout.holds;
  holds.assign(static_cast<std::size_t>(count) + 1, PassLayout::kAbsent);
  for (std::int64_t k = 1; k <= count; ++k) holds[static_cast<std::size_t>(k)] = k;
  std::int64_t n = count;
  std::int64_t m = std::min(kFileMax, count);
  layout.first_m = m;
  while (n > m) {
    layout.merged_before_last += layout.merged_before_last == 0 ? m : m - 1;
    for (std::int64_t k = 1; k <= m; ++k) holds[static_cast<std::size_t>(k)] = PassLayout::kAbsent;
    for (std::int64_t k = m + 1; k <= n; ++k) {
      holds[static_cast<std::size_t>(k - m + 1)] = holds[static_cast<std::size_t>(k)];
    }
    holds[1] = PassLayout::kEarlierResult;
    n = n - m + 1;
    m = std::min(m, n);
  }
  return layout;
}

}  // namespace

void sort_lines(RunContext& ctx, const std::string& sort_input, const std::string& sort_output) {
  if (sort_input.empty()) throw ProgramExit{1};

  // The listing makes sure the pattern finds something to delete.
  ctx.shell.dir("", Redirect::to("file_s_01.txt"));
  ctx.shell.del("file_s_*.txt", Redirect::to("null.txt"));

  std::int64_t count = 0;  // chunk files
  {
    TextReader input(ctx.fs, sort_input);
    std::vector<std::string> lines;
    lines.reserve(kChunkLines);
    while (!input.at_end()) {
      lines.push_back(input.read_line());
      if (lines.size() == kChunkLines) write_chunk(ctx, &lines, ++count);
    }
    if (!lines.empty()) write_chunk(ctx, &lines, ++count);
  }
  if (count == 0) {
    TextWriter(ctx.fs, sort_output).close();
    return;
  }

  // The passes merge their growing result again and again; the files they
  // leave behind are worked out first and then each written once.
  const PassLayout layout = plan_passes(count);
  Temporaries temporaries(ctx.fs);
  std::vector<std::string> chunks(static_cast<std::size_t>(count) + 1);
  for (std::int64_t k = 1; k <= count; ++k) {
    std::string& chunk = chunks[static_cast<std::size_t>(k)];
    chunk = temporaries.add("chunk");
    if (ctx.fs.rename(chunk_file(k), chunk) != FsStatus::ok) {
      copy_or_fail(ctx.fs, chunk_file(k), chunk);
      ctx.fs.remove_file(chunk_file(k));
    }
  }

  std::unique_ptr<TextWriter> output;
  try {
    output = std::make_unique<TextWriter>(ctx.fs, kMergeOutput);
  } catch (const WriteFailure&) {
    merge_output_failed(ctx, sort_input, sort_output, layout.first_m);
  }

  for (std::int64_t k = 1; k <= count; ++k) {
    const std::int64_t held = layout.holds[static_cast<std::size_t>(k)];
    if (held > 0) copy_or_fail(ctx.fs, chunks[static_cast<std::size_t>(held)], chunk_file(k));
  }
  std::vector<std::string> last_pass(chunks.begin() + 1, chunks.end());
  if (layout.merged_before_last > 0) {
    // The deletes between the passes send their output here.
    TextWriter(ctx.fs, "out_null.list").close();
    const auto split = last_pass.begin() + layout.merged_before_last;
    std::vector<std::string> earlier(last_pass.begin(), split);
    TextWriter result(ctx.fs, chunk_file(1));
    merge_into(ctx, temporaries, std::move(earlier),
               [&result](const std::string& line) { result.write_line(line); });
    result.close();
    std::vector<std::string> rest(split, last_pass.end());
    rest.insert(rest.begin(), chunk_file(1));
    last_pass = std::move(rest);
  }

  // The merged lines must come out in order; anything else is a fault of
  // the sort and ends the run.
  std::string previous;
  bool in_order = true;
  bool first = true;
  try {
    merge_into(ctx, temporaries, std::move(last_pass), [&](const std::string& line) {
      if (!first && line < previous) in_order = false;
      previous = line;
      first = false;
      output->write_line(line);
    });
    output->close();
  } catch (const WriteFailure&) {
    merge_output_failed(ctx, sort_input, sort_output, layout.first_m);
  }
  if (!in_order) {
    ctx.screen.line("sort error");
    throw ProgramExit{1};
  }
  copy_or_fail(ctx.fs, kMergeOutput, sort_output);
}

}  // namespace docbase::reference
