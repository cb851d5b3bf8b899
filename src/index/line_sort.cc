// The on-disk line sort: sorted chunk files of at most kChunkLines lines,
// merged at most kFileMax at a time; after each pass the merged result
// becomes chunk file 1 and the unmerged chunks are renumbered after it.
#include <algorithm>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "index/index.h"
#include "index/index_files.h"
#include "index/line_sort.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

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

[[noreturn]] void merge_output_failed(RunContext& ctx, std::int64_t m) {
  ctx.screen.line("---------- sort error ----------");
  ctx.screen.line("number of files > file.max");
  ctx.screen.line("file.max = " + integer_item(m));
  ctx.screen.line("sort.input$ = " + ctx.sort_input);
  ctx.screen.line("sort.output$ = " + ctx.sort_output);
  ctx.screen.line(std::string("file.name.02$ = ") + kMergeOutput);
  ctx.screen.line("file.num.02 = " + integer_item(0));
  throw ProgramExit{1};
}

// Merges chunk files 1 to m into sort_output.txt.
void merge_pass(RunContext& ctx, std::int64_t m) {
  std::vector<std::unique_ptr<TextReader>> chunks;
  std::vector<std::string> heads(static_cast<std::size_t>(m));
  // Smallest head on top; equal heads are equal lines, so ties need no rule.
  const auto greater = [&heads](std::size_t a, std::size_t b) { return heads[b] < heads[a]; };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(greater)> order(greater);
  for (std::int64_t k = 1; k <= m; ++k) {
    chunks.push_back(std::make_unique<TextReader>(ctx.fs, chunk_file(k)));
    const std::size_t i = chunks.size() - 1;
    if (chunks[i]->at_end()) continue;
    heads[i] = chunks[i]->read_line();
    order.push(i);
  }

  std::unique_ptr<TextWriter> output;
  try {
    output = std::make_unique<TextWriter>(ctx.fs, kMergeOutput);
    // The file that gave the last line keeps giving lines while they are
    // not above every other head: the earlier passes' result, file 1, is
    // most of the data and mostly comes out in long stretches.
    while (!order.empty()) {
      const std::size_t i = order.top();
      order.pop();
      while (true) {
        output->write_line(heads[i]);
        if (chunks[i]->at_end()) break;
        heads[i] = chunks[i]->read_line();
        if (!order.empty() && heads[order.top()] < heads[i]) {
          order.push(i);
          break;
        }
      }
    }
    output->close();
  } catch (const WriteFailure&) {
    merge_output_failed(ctx, m);
  }
}

// The merged file must come out in order; anything else is a fault of the
// sort and ends the run.
void check_order(RunContext& ctx) {
  TextReader merged(ctx.fs, kMergeOutput);
  std::string previous;
  bool first = true;
  while (!merged.at_end()) {
    std::string line = merged.read_line();
    if (!first && line < previous) {
      ctx.screen.line("sort error");
      throw ProgramExit{1};
    }
    previous = std::move(line);
    first = false;
  }
}

}  // namespace

void sort_lines(RunContext& ctx) {
  if (ctx.sort_input.empty()) throw ProgramExit{1};

  // The listing makes sure the pattern finds something to delete.
  ctx.shell.dir("", Redirect::to("file_s_01.txt"));
  ctx.shell.del("file_s_*.txt", Redirect::to("null.txt"));

  std::int64_t count = 0;  // chunk files
  {
    TextReader input(ctx.fs, ctx.sort_input);
    std::vector<std::string> lines;
    lines.reserve(kChunkLines);
    while (!input.at_end()) {
      lines.push_back(input.read_line());
      if (lines.size() == kChunkLines) write_chunk(ctx, &lines, ++count);
    }
    if (!lines.empty()) write_chunk(ctx, &lines, ++count);
  }
  if (count == 0) {
    TextWriter(ctx.fs, ctx.sort_output).close();
    return;
  }

  std::int64_t m = std::min(kFileMax, count);
  while (true) {
    merge_pass(ctx, m);
    check_order(ctx);
    if (count <= m) break;
    for (std::int64_t k = 1; k <= m; ++k) {
      ctx.shell.del(chunk_file(k), Redirect::to("out_null.list"));
    }
    for (std::int64_t k = m + 1; k <= count; ++k) {
      copy_or_fail(ctx.fs, chunk_file(k), chunk_file(k - m + 1));
    }
    copy_or_fail(ctx.fs, kMergeOutput, chunk_file(1));
    count = count - m + 1;
    m = std::min(m, count);
  }
  copy_or_fail(ctx.fs, kMergeOutput, ctx.sort_output);
}

}  // namespace docbase
