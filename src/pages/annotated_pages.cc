#include "pages/annotated_pages.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "pages/navigation.h"
#include "pages/page_pieces.h"
#include "pages/pages.h"
#include "run/strings.h"

namespace docbase {

namespace {

// The bytes of line from start on, at most length of them; empty for a
// length of 0 or below (words that touch) or a start outside the line.
std::string_view piece(std::string_view line, std::int64_t start, std::int64_t length = -1) {
  if (start < 1 || start > static_cast<std::int64_t>(line.size()) || length == 0) return {};
  if (length < 0) return line.substr(static_cast<std::size_t>(start - 1));
  return line.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

// The state of one group pass; a page's part starts afresh in open_page.
struct Annotator {
  Annotator(RunContext& run, const WordIndex& word_index, std::int64_t group_number)
      : ctx(run), index(word_index), group(group_number), page_list(word_index.sorted_page_list) {}

  RunContext& ctx;
  const WordIndex& index;
  std::int64_t group;
  SortedPageList page_list;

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
  std::string scratch;

  void open_page(const std::string& name);
  void advance_to_line(std::int64_t line_number);
  void wrap_word(const Occurrence& occurrence);
  void write_rest_of_line();
  void finish_page(NavigationVariant variant);
  void navigation_block(NavigationVariant variant);
};

void Annotator::open_page(const std::string& name) {
  current_page = name;
  stem = mid(name, 1, find(1, name, ".htm") - 1);
  input = std::make_unique<TextReader>(ctx.fs, name);
  line_counter = 0;
  last_column = 0;
  body_seen = false;
  neighbours.reset();
  output = std::make_unique<TextWriter>(ctx.fs, stem + "_02.htm");
  page_open = true;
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

void Annotator::wrap_word(const Occurrence& occurrence) {
  const std::int64_t column = occurrence.column;
  const std::string& word = index.spellings[occurrence.spelling];
  const std::string& id = index.words[occurrence.word].id;
  if (last_column == 0) {
    output->write_line(piece(current_line, 1, column - 1));
  } else {
    output->write_line(piece(current_line, last_column + last_length,
                             std::max<std::int64_t>(column - last_column - last_length, 0)));
  }
  scratch.assign("<span id=\"").append(id);
  scratch.append("\" type = \"text/javascript\"ondblclick = \"window.open('");
  scratch.append(current_page).append("#").append(id);
  scratch.append("'); window.event.cancelbubble = true;\">").append(word).append("</span>");
  output->write_line(scratch);
  last_column = column;
  last_length = static_cast<std::int64_t>(word.size());
  write_link_group(ctx, *output, index, occurrence, group, &scratch);
}

void Annotator::write_rest_of_line() {
  output->write_line(piece(current_line, last_column + last_length));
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
  // The annotated page takes the page's place.
  const std::string annotated = stem + "_02.htm";
  const std::string page = trim(current_page);
  if (ctx.fs.remove_file(page) != FsStatus::ok ||
      ctx.fs.rename(annotated, page) != FsStatus::ok) {
    ctx.shell.copy(annotated, page, Redirect::to("out_null.list"));
  }
}

void annotate_record(Annotator& annotator, const Occurrence& o) {
  const std::string& page = annotator.index.pages[o.page];
  if (!annotator.page_open) {
    annotator.open_page(page);
  } else if (page != annotator.current_page) {
    annotator.write_rest_of_line();
    annotator.finish_page(NavigationVariant::closing);
    annotator.open_page(page);
  } else if (o.line != annotator.line_counter) {
    annotator.write_rest_of_line();
  }
  annotator.advance_to_line(o.line);
  annotator.wrap_word(o);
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

void prepare_annotation_stage(RunContext& ctx, const WordIndex& index) {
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
  // The folder keeps a file per group record list, which the clean-up
  // lists and removes; the lists themselves live in memory.
  for (std::size_t g = 1; g <= index.groups.size(); ++g) {
    TextWriter(ctx.fs, "wrd_24\\wrd_24_" + to_text(static_cast<std::int64_t>(g)) + ".txt").close();
  }
}

void annotate_group(RunContext& ctx, const WordIndex& index, std::int64_t g,
                    RecordStream<Occurrence>& occurrences) {
  Annotator annotator(ctx, index, g);
  // The words of one page line are wrapped in the order of their columns:
  // columns past 999999 outgrow their six-byte field and then no longer
  // sort as numbers, and the text between words must be written once.
  std::vector<Occurrence> line_words;
  const auto by_column = [](const Occurrence& a, const Occurrence& b) {
    return a.column < b.column;
  };
  const auto wrap_line = [&] {
    if (!std::is_sorted(line_words.begin(), line_words.end(), by_column)) {
      std::stable_sort(line_words.begin(), line_words.end(), by_column);
    }
    for (const Occurrence& o : line_words) annotate_record(annotator, o);
    line_words.clear();
  };
  Occurrence o;
  while (occurrences.next(o)) {
    if (!line_words.empty() &&
        (o.page != line_words.front().page || o.line != line_words.front().line)) {
      wrap_line();
    }
    line_words.push_back(o);
  }
  wrap_line();
  if (annotator.page_open) {
    annotator.write_rest_of_line();
    annotator.finish_page(NavigationVariant::group_end);
  }
}

}  // namespace docbase
