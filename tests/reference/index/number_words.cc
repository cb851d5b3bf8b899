// Word ids and occurrence numbers: the raw records sorted by lower-cased
// word, one id per distinct word, occurrences numbered per word, then back
// into page order and finally ordered by a frequency key.
#include <string>
#include <vector>

#include "reference/index/index.h"
#include "reference/index/record_files.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase::reference {

namespace {

std::string word_id(std::int64_t number) { return "id" + pad_left(number, 8, '0'); }

// wrd_01.txt -> wrd_01_01.txt: the lower-cased word leads, so that the sort
// groups the spellings of a word; pieces of "&nbsp;" are no words.
void write_sort_keys(RunContext& ctx) {
  RecordReader input(ctx.fs, "wrd_01.txt");
  TextWriter output(ctx.fs, "wrd_01_01.txt");
  while (!input.at_end()) {
    const auto r = input.read_record(5);  // word, page, line, column, word
    const std::string folded = lower(r[0]);
    if (contains(folded, "&nbsp;")) continue;
    write_record(output, {folded, r[1], r[2], r[0], r[3], r[4]});
  }
  output.close();
}

// wrd_01_02.txt -> wrd_03.txt. A word's id number is the index of its first
// record in the sorted list.
void assign_ids(RunContext& ctx) {
  RecordReader input(ctx.fs, "wrd_01_02.txt");
  TextWriter output(ctx.fs, "wrd_03.txt");
  // The first record is read even from an empty list.
  auto r = input.read_record(6);  // folded word, page, line, word, column, word
  std::string id = word_id(0);
  std::string folded = r[0];
  write_record(output, {r[1], r[2], r[4], r[3], id});
  std::int64_t c = 0;
  while (!input.at_end()) {
    r = input.read_record(6);
    ++c;
    if (r[0] != folded) {
      id = word_id(c);
      folded = r[0];
    }
    write_record(output, {r[1], r[2], r[4], r[3], id});
  }
  output.close();
}

// wrd_03.txt -> wrd_04.txt: occurrences numbered from 1 per word id.
void number_occurrences(RunContext& ctx) {
  RecordReader input(ctx.fs, "wrd_03.txt");
  std::string previous_id = input.read_record(5)[4];
  input.rewind();
  TextWriter output(ctx.fs, "wrd_04.txt");
  std::int64_t k = 0;
  while (!input.at_end()) {
    const auto r = input.read_record(5);  // page, line, column, word, id
    ++k;
    if (r[4] != previous_id) k = 1;
    if (contains(r[0], "page_") && contains(r[4], "id")) {
      write_record(output, {r[0], r[1], r[2], r[3], r[4], to_text(k)});
    }
    previous_id = r[4];
  }
  output.close();
}

// wrd_05.txt -> wrd_06.txt -> wrd_07.txt: the frequency key puts a word's
// later occurrences first.
void write_frequency_keys(RunContext& ctx) {
  {
    RecordReader input(ctx.fs, "wrd_05.txt");
    TextWriter output(ctx.fs, "wrd_06.txt");
    while (!input.at_end()) {
      const auto r = input.read_record(6);
      if (contains(lower(r[0]), "page_") && contains(r[4], "id")) write_record(output, r);
    }
    output.close();
  }
  RecordReader input(ctx.fs, "wrd_06.txt");
  TextWriter output(ctx.fs, "wrd_07.txt");
  while (!input.at_end()) {
    const auto r = input.read_record(6);  // page, line, column, word, id, occurrence
    const std::int64_t rest = 100000000 - nearest_integer(r[5]);
    const std::string key = rest >= 1 ? pad_left(rest, 8, '0') : r[5];
    write_record(output, {key, r[4], r[0], r[1], r[2], r[3], r[4], r[5]});
  }
  output.close();
}

}  // namespace

void number_words(RunContext& ctx) {
  ctx.screen.line("processed 10%");
  write_sort_keys(ctx);
  sort_lines(ctx, "wrd_01_01.txt", "wrd_01_02.txt");
  ctx.screen.line("processed 20%");
  assign_ids(ctx);
  number_occurrences(ctx);
  sort_lines(ctx, "wrd_04.txt", "wrd_05.txt");
  write_frequency_keys(ctx);
  sort_lines(ctx, "wrd_07.txt", "wrd_08.txt");
  ctx.screen.line("processed 30%");
}

}  // namespace docbase::reference
