#include "reference/pages/annotated_pages.h"

#include <algorithm>
#include <vector>

#include <memory>
#include <optional>

#include "reference/pages/last_occurrence.h"
#include "reference/pages/navigation.h"
#include "reference/pages/page_pieces.h"
#include "reference/pages/pages.h"
#include "run/strings.h"

namespace docbase::reference {

namespace {

// mid, but empty for a length of 0 or below (words out of order or
// overlapping never take the rest of the line).
std::string piece(std::string_view line, std::int64_t start, std::int64_t length) {
  return length > 0 ? mid(line, start, length) : std::string();
}

// The state of one group pass; a page's part starts afresh in open_page.
struct Annotator {
  Annotator(RunContext& run, std::int64_t group_number)
      : ctx(run),
        group(group_number),
        page_list(read_sorted_page_list(run.fs)),
        last_on_page(run.fs, group_number) {}

  RunContext& ctx;
  std::int64_t group;
  SortedPageList page_list;
  GroupLastOccurrences last_on_page;

  bool page_open = false;
  std::string current_page;
  std::string stem;
  std::unique_ptr<TextReader> input;
  std::unique_ptr<TextWriter> output;
  std::int64_t line_counter = 0;
  std::string current_line;
  std::int64_t last_column = 0;
  std::int64_t last_length = 0;
  bool body_seen = false;
  std::optional<PageNeighbours> neighbours;  // looked up by the first block

  void open_page(const std::string& name);
  void advance_to_line(std::int64_t line_number);
  void wrap_word(const GroupRecord& record, std::int64_t column, std::int64_t length);
  void write_rest_of_line();
  void finish_page(NavigationVariant variant);
  void navigation_block(NavigationVariant variant);
};

void Annotator::open_page(const std::string& name) {
  if (output != nullptr) output->close();  // only when a page name is empty
  current_page = name;
  stem = mid(name, 1, find(1, name, ".htm") - 1);
  input = std::make_unique<TextReader>(ctx.fs, name);
  line_counter = 0;
  last_column = 0;
  body_seen = false;
  neighbours.reset();
  output = std::make_unique<TextWriter>(ctx.fs, stem + "_02.htm");
  page_open = true;
  last_on_page.start_page(name);
}

void Annotator::navigation_block(NavigationVariant variant) {
  if (!neighbours) neighbours = neighbour_lookup(page_list, current_page);
  write_navigation_block(*output, *neighbours, variant);
}

void Annotator::advance_to_line(std::int64_t line_number) {
  while (line_counter < line_number) {
    if (input->at_end()) {
      // A page shorter than its records: written as far as it goes.
      current_line.clear();
      line_counter = line_number;
      last_column = 0;
      break;
    }
    current_line = input->read_line();
    ++line_counter;
    if (!body_seen && is_body_line(current_line)) {
      body_seen = true;
      write_highlight_script(ctx, *output);
      navigation_block(NavigationVariant::top);
    }
    if (line_counter < line_number) output->write_line(current_line);
    last_column = 0;
  }
}

void Annotator::wrap_word(const GroupRecord& record, std::int64_t column, std::int64_t length) {
  if (last_column == 0) {
    output->write_line(piece(current_line, 1, column - 1));
  } else {
    output->write_line(piece(current_line, last_column + last_length,
                             column - last_column - last_length));
  }
  output->write_line("<span id=\"" + record.word_id +
                     "\" type = \"text/javascript\"ondblclick = \"window.open('" + record.page +
                     "#" + record.word_id + "'); window.event.cancelbubble = true;\">" +
                     record.word + "</span>");
  last_column = column;
  last_length = length;
  if (link_group_wanted(ctx, record)) {
    write_link_group(ctx, *output, record, group, last_on_page.value(record.word_id));
  }
}

void Annotator::write_rest_of_line() {
  output->write_line(mid(current_line, last_column + last_length));
}

void Annotator::finish_page(NavigationVariant variant) {
  while (!input->at_end()) {
    const std::string line = input->read_line();
    ++line_counter;
    if (contains(lower(line), "</body>")) navigation_block(variant);
    output->write_line(line);
  }
  input.reset();
  output->close();
  output.reset();
  page_open = false;
  ctx.shell.copy(stem + "_02.htm", trim(current_page), Redirect::to("out_null.list"));
}

GroupRecord read_group_record(TextReader& reader) {
  auto fields = reader.read_record(7);
  return GroupRecord{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                     std::move(fields[3]), std::move(fields[4]), std::move(fields[5]),
                     std::move(fields[6])};
}

struct LineWord {
  GroupRecord record;
  std::int64_t line = 0;
  std::int64_t column = 0;
};

void annotate_record(Annotator& annotator, const LineWord& word) {
  const GroupRecord& record = word.record;
  if (annotator.current_page.empty()) {
    annotator.open_page(record.page);
  } else if (record.page != annotator.current_page) {
    annotator.write_rest_of_line();
    annotator.finish_page(NavigationVariant::closing);
    annotator.open_page(record.page);
  } else if (word.line != annotator.line_counter) {
    annotator.write_rest_of_line();
  }
  annotator.advance_to_line(word.line);
  annotator.wrap_word(record, word.column, static_cast<std::int64_t>(record.word.size()));
}

}  // namespace

bool is_body_line(std::string_view line) {
  const std::string s = lower(line);
  const std::int64_t b = find(1, s, "body");
  const std::int64_t a = find(1, s, "<");
  if (a < 1 || b < 1 || a >= b) return false;
  std::int64_t p = find(b - 1, s, "<");
  if (p == 0) {
    // There is a "<" before b - 1 (a is one), so b is at least 3.
    p = static_cast<std::int64_t>(s.rfind('<', static_cast<std::size_t>(b - 3))) + 1;
  }
  if (p == b - 1) return true;
  if (p > b - 1) return false;
  for (std::int64_t at = p + 1; at <= b - 1; ++at) {
    if (byte_at(s, at) != ' ') return false;
  }
  return true;
}

void prepare_annotation_stage(RunContext& ctx) {
  ctx.screen.line("processed 50%");
  ctx.shell.dir_bare("*.", Redirect::to("dir_01.txt"));
  bool present = false;
  {
    TextReader listing(ctx.fs, "dir_01.txt");
    while (!listing.at_end() && !present) {
      present = contains(lower(listing.read_line()), "wrd_24");
    }
  }
  if (present) {
    ctx.shell.dir("", Redirect::to("wrd_24\\f_01.txt"));
    ctx.shell.del("wrd_24\\*.txt", Redirect::to("out_null.list"));
  } else {
    ctx.shell.md("wrd_24", Redirect::to("out_null.list"));
  }
  ctx.shell.copy("wrd_24*.txt", "wrd_24\\", Redirect::to("out_null.list"));
  ctx.shell.copy("wrd_24\\*.txt", "", Redirect::to("out_null.list"));
}

void annotate_group(RunContext& ctx, std::int64_t g) {
  Annotator annotator(ctx, g);
  // The records of one page line, wrapped together. Columns past 999999
  // outgrow their six-byte field and then no longer sort as numbers, so a
  // line's words are wrapped in the order of their columns: otherwise the
  // text between them would be written again at every step back.
  std::vector<LineWord> line_words;
  const auto wrap_line = [&annotator, &line_words] {
    const auto by_column = [](const LineWord& a, const LineWord& b) { return a.column < b.column; };
    if (!std::is_sorted(line_words.begin(), line_words.end(), by_column)) {
      std::stable_sort(line_words.begin(), line_words.end(), by_column);
    }
    for (const LineWord& word : line_words) annotate_record(annotator, word);
    line_words.clear();
  };
  TextReader records(ctx.fs, "wrd_24_" + to_text(g) + ".txt");
  while (!records.at_end()) {
    LineWord word;
    word.record = read_group_record(records);
    word.line = text_to_integer(word.record.line);
    word.column = text_to_integer(word.record.column);
    if (!line_words.empty() &&
        (word.record.page != line_words.back().record.page || word.line != line_words.back().line)) {
      wrap_line();
    }
    line_words.push_back(std::move(word));
  }
  wrap_line();
  records.close();
  if (annotator.page_open) {
    annotator.write_rest_of_line();
    annotator.finish_page(NavigationVariant::group_end);
  }
}

}  // namespace docbase::reference
