// Word extraction: every numbered page, line by line, into one occurrence
// record per word in wrd_01.txt, with an extraction log per page.
#include <string>
#include <vector>

#include "index/word_scan.h"
#include "reference/index/index.h"
#include "reference/index/record_files.h"
#include "run/strings.h"
#include "run/text_files.h"
#include "run/file_names.h"

namespace docbase::reference {

namespace {

const std::string kLogRule(49, '=');

// The log's position item: a blank and the digits, padded to 14 bytes.
std::string log_position(std::int64_t p) {
  std::string item = integer_item(p);
  if (item.size() < 14) item.append(14 - item.size(), ' ');
  return item;
}

void extract_page(RunContext& ctx, const std::string& page, TextWriter& records,
                  ScanState& state) {
  TextWriter log(ctx.fs, left(page, find(1, page, ".htm") - 1) + ".txt");
  TextReader input(ctx.fs, page);
  state.blocks = BlockFlags{};
  std::vector<TagRange> ranges;
  // Every line counts, also those the filters reject.
  for (std::int64_t line_number = 1; !input.at_end(); ++line_number) {
    const std::string line = input.read_line();
    const std::string lowered = lower(line);
    if (!accept_line(line, lowered, state, &ranges)) continue;
    log.write_line(kLogRule);
    log.write_line(line);
    scan_words(line, lowered, ranges, [&](const WordPiece& word) {
      write_record(records, {word.word, page, pad_left(line_number, 10), pad_left(word.column, 6),
                             word.word});
      log.write_line(log_position(word.position) + word.word);
    });
  }
  input.close();
  log.close();
}

}  // namespace

void extract_words(RunContext& ctx) {
  ctx.screen.line();
  ctx.screen.line("processed 1%");
  ctx.shell.dir_bare("page_*.htm", Redirect::to("dir_02.txt"));
  TextReader listing(ctx.fs, "dir_02.txt");
  TextWriter records(ctx.fs, "wrd_01.txt");
  ScanState state;  // tag_open runs on from page to page
  while (!listing.at_end()) {
    const std::string name = lower(listing.read_line());
    // Only the numbered pages: a source page that kept a name beginning
    // with page_ matches the listing's pattern too.
    if (!names::is_numbered_page(name)) continue;
    extract_page(ctx, name, records, state);
  }
  listing.close();
  records.close();
}

}  // namespace docbase::reference
