#include "pages/annotated_pages.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "run/external_sort.h"
#include "pages/navigation.h"
#include "pages/page_pieces.h"
#include "pages/pages.h"
#include "run/file_names.h"
#include "run/line_pieces.h"
#include "run/strings.h"
#include "run/work_pool.h"

namespace docbase {

namespace {

// Stretches of a page line written from the line's second pass, in order
// along the line, so that a line of any length is copied piece by piece.
class LineStretches {
 public:
  static constexpr std::int64_t kRest = INT64_MAX;

  // A new line of reader; nullptr for none (the page has ended).
  void start(TwoPassReader* reader) {
    reader_ = reader;
    piece_ = {};
    piece_start_ = 1;
  }
  // The bytes of positions from to to, as far as the line goes. A stretch
  // never starts before the end of the one before.
  void write(TextWriter& out, std::int64_t from, std::int64_t to) {
    while (reader_ != nullptr && from <= to) {
      const std::int64_t piece_end = piece_start_ + static_cast<std::int64_t>(piece_.size()) - 1;
      if (from <= piece_end) {
        const std::int64_t first = std::max(from, piece_start_);
        const std::int64_t last = std::min(to, piece_end);
        out.write_text(piece_.substr(static_cast<std::size_t>(first - piece_start_),
                                     static_cast<std::size_t>(last - first + 1)));
        from = last + 1;
        if (from > to) return;
      }
      piece_start_ = piece_end + 1;
      if (!reader_->use(&piece_)) reader_ = nullptr;
    }
  }

 private:
  TwoPassReader* reader_ = nullptr;
  std::string_view piece_;
  std::int64_t piece_start_ = 1;
};

// The state of one group pass; a page's part starts afresh in open_page.
struct Annotator {
  Annotator(RunContext& run, const WordIndex& word_index, std::int64_t group_number,
            const SortedPageList& pages)
      : ctx(run), index(word_index), group(group_number), page_list(pages) {}

  RunContext& ctx;
  const WordIndex& index;
  GroupPages group;
  const SortedPageList& page_list;
  // Set when the caller puts the annotated pages in place itself, in page
  // order, after threads wrote them side by side.
  bool placing_deferred = false;
  // The budget of the sort that orders a line's wide columns.
  std::size_t wide_share = ctx.budget.wide_lines();

  bool page_open = false;
  std::string current_page;
  // The number of the record that opened the page: records of the same
  // number need no comparison of names.
  std::uint32_t current_page_number = 0;
  std::string stem;
  std::unique_ptr<TwoPassReader> input;
  std::unique_ptr<TextWriter> output;
  std::int64_t line_counter = 0;
  LineStretches current_line;
  std::int64_t last_column = 0;
  std::int64_t last_length = 0;
  bool body_seen = false;
  std::optional<PageNeighbours> neighbours;  // looked up by the first block

  void open_page(const std::string& name, std::uint32_t number);
  void advance_to_line(std::int64_t line_number);
  void wrap_word(const Occurrence& occurrence);
  void write_rest_of_line();
  void finish_page(NavigationVariant variant);
  void navigation_block(NavigationVariant variant);
  bool looks_like_body_line();
  bool looks_like_end_of_body();
};

// The working copy of a page being annotated.
std::string annotated_name(const std::string& page) {
  return names::annotated_copy(names::page_stem(page));
}

// The annotated page takes the page's place.
void put_in_place(RunContext& ctx, const std::string& current_page) {
  const std::string annotated = annotated_name(current_page);
  const std::string page = trim(current_page);
  if (ctx.fs.remove_file(page) != FsStatus::ok ||
      ctx.fs.rename(annotated, page) != FsStatus::ok) {
    ctx.shell.copy(annotated, page, Redirect::to(names::kNull));
  }
}

void Annotator::open_page(const std::string& name, std::uint32_t number) {
  current_page = name;
  current_page_number = number;
  stem = names::page_stem(name);
  input = std::make_unique<TwoPassReader>(ctx.fs, name, ctx.line_piece, ctx.kept_line);
  line_counter = 0;
  current_line.start(nullptr);
  last_column = 0;
  body_seen = false;
  neighbours.reset();
  output = std::make_unique<TextWriter>(ctx.fs, names::annotated_copy(stem),
                                        page_caching(ctx, index.occurrence_count));
  page_open = true;
}

void Annotator::navigation_block(NavigationVariant variant) {
  if (!neighbours) neighbours = neighbour_lookup(page_list, current_page);
  write_navigation_block(*output, *neighbours, variant);
}

// The first pass over the line just read, for the body-line test.
bool Annotator::looks_like_body_line() {
  BodyLineLook body;
  input->look_lowered([&body](std::string_view, std::string_view lowered, std::int64_t start) {
    body.look(lowered, start);
  });
  return body.body_line();
}

// The first pass over the line just read: whether it holds "</body>" in
// any letter case.
bool Annotator::looks_like_end_of_body() {
  FirstMatch end_of_body("</body>");
  input->look_lowered([&end_of_body](std::string_view, std::string_view lowered,
                                     std::int64_t start) { end_of_body.look(lowered, start); });
  return end_of_body.position() > 0;
}

void Annotator::advance_to_line(std::int64_t line_number) {
  while (line_counter < line_number) {
    if (!input->next_line()) {
      // A page shorter than its records: written as far as it goes.
      current_line.start(nullptr);
      line_counter = line_number;
      last_column = 0;
      break;
    }
    ++line_counter;
    if (!body_seen && looks_like_body_line()) {
      body_seen = true;
      write_highlight_script(ctx, *output);
      navigation_block(NavigationVariant::top);
    }
    current_line.start(input.get());
    if (line_counter < line_number) {
      current_line.write(*output, 1, LineStretches::kRest);
      output->write_line();
    }
    last_column = 0;
  }
}

void Annotator::wrap_word(const Occurrence& occurrence) {
  const std::int64_t column = occurrence.column;
  const std::string_view word = index.spellings[occurrence.spelling];
  const WordIdText id = index.words[occurrence.word].id();
  // The text before the word: from the line's start, or from the end of
  // the word before (nothing when they touch).
  const std::int64_t from = last_column == 0 ? 1 : last_column + last_length;
  current_line.write(*output, from, column - 1);
  output->write_line();
  output->write_pieces("<span id=\"", id, "\" type = \"text/javascript\"ondblclick = \"window.open('",
                       current_page, "#", id, "'); window.event.cancelbubble = true;\">", word,
                       "</span>\r\n");
  last_column = column;
  last_length = static_cast<std::int64_t>(word.size());
  write_link_group(ctx, *output, index, occurrence, id, group);
}

void Annotator::write_rest_of_line() {
  current_line.write(*output, last_column + last_length, LineStretches::kRest);
  output->write_line();
}

void Annotator::finish_page(NavigationVariant variant) {
  while (input->next_line()) {
    ++line_counter;
    if (looks_like_end_of_body()) navigation_block(variant);
    current_line.start(input.get());
    current_line.write(*output, 1, LineStretches::kRest);
    output->write_line();
  }
  current_line.start(nullptr);
  input.reset();
  output->close();
  output.reset();
  page_open = false;
  if (!placing_deferred) put_in_place(ctx, current_page);
}

void annotate_record(Annotator& annotator, const Occurrence& o) {
  const std::string& page = annotator.index.pages[o.page];
  if (!annotator.page_open) {
    annotator.open_page(page, o.page);
  } else if (o.page != annotator.current_page_number && page != annotator.current_page) {
    annotator.write_rest_of_line();
    annotator.finish_page(NavigationVariant::closing);
    annotator.open_page(page, o.page);
  } else if (o.line != annotator.line_counter) {
    annotator.write_rest_of_line();
  }
  annotator.advance_to_line(o.line);
  annotator.wrap_word(o);
}

struct ByColumn {
  bool operator()(const Occurrence& a, const Occurrence& b) const { return a.column < b.column; }
};

}  // namespace

void BodyLineLook::look(std::string_view lowered, std::int64_t start) {
  body_.look(lowered, start);
  body_tag_.look(lowered, start);
  const std::size_t lt = lowered.rfind('<');
  if (lt != std::string_view::npos) last_lt_ = start + static_cast<std::int64_t>(lt);
}

bool BodyLineLook::body_line() const {
  const std::int64_t b = body_.position();
  if (b == 0 || body_tag_.position() != b) return false;
  return body_tag_.right_after_lt() || last_lt_ < b;
}

bool is_body_line(std::string_view line) {
  BodyLineLook body;
  body.look(lower(line), 1);
  return body.body_line();
}

void prepare_annotation_stage(RunContext& ctx, const WordIndex& index) {
  report_progress(ctx, 50);
  ctx.shell.dir_bare(names::kNoExtension, Redirect::to(names::kListing));
  bool present = false;
  {
    TextReader listing(ctx.fs, names::kListing);
    while (!listing.at_end() && !present) {
      present = contains(lower(listing.read_line()), names::kRecordFolder);
    }
  }
  if (present) {
    ctx.shell.dir("", Redirect::to(names::emptying_listing(names::kRecordFolder)));
    ctx.shell.del(names::in_folder(names::kRecordFolder, names::kTextFiles),
                  Redirect::to(names::kNull));
  } else {
    ctx.shell.md(names::kRecordFolder, Redirect::to(names::kNull));
  }
  // The folder keeps a file per group record list, which the clean-up
  // lists and removes; the lists themselves live in memory.
  for (std::size_t g = 1; g <= index.groups.size(); ++g) {
    TextWriter(ctx.fs, names::group_record_file(static_cast<std::int64_t>(g))).close();
  }
}

namespace {

// Wraps the words of the occurrences, page after page; the last page ends
// with the given navigation block.
void annotate_occurrences(Annotator& annotator, RecordStream<Occurrence>& occurrences,
                          NavigationVariant last) {
  const WordIndex& index = annotator.index;
  // The words of one page line are wrapped in the order of their columns,
  // so that the text between words is written once. Columns past 999999
  // outgrow their six-byte field and come in the order of their texts,
  // among the six-digit ones; the narrower ones come in their own order.
  // So the wide columns of a line wait in a sort until the line's end.
  std::unique_ptr<ExternalSorter<Occurrence, ByColumn, Ties::none>> wide;
  const auto wrap_wide = [&] {
    if (wide == nullptr) return;
    wide->finish();
    Occurrence o;
    while (wide->next(o)) annotate_record(annotator, o);
    wide.reset();
  };
  Occurrence o;
  std::uint32_t page = 0, line = 0;
  OccurrencesAhead ahead(occurrences, index);
  while (ahead.next(o)) {
    if (o.page != page || o.line != line) wrap_wide();
    page = o.page;
    line = o.line;
    if (o.column < kFirstWideColumn) {
      annotate_record(annotator, o);
      continue;
    }
    if (wide == nullptr) {
      wide = std::make_unique<ExternalSorter<Occurrence, ByColumn, Ties::none>>(
          *index.spill_files, annotator.wide_share);
    }
    wide->add(o);
  }
  wrap_wide();
  if (annotator.page_open) {
    annotator.write_rest_of_line();
    annotator.finish_page(last);
  }
}

// One page's occurrences, read ahead of its annotation.
struct PageOccurrences {
  std::unique_ptr<Spool<Occurrence>> occurrences;
  std::string page;
  // How the page ends: another page of the group follows, or none.
  NavigationVariant last = NavigationVariant::closing;
  bool annotated = false;
};

// Takes a group's occurrences page by page.
class PageReader {
 public:
  PageReader(RecordStream<Occurrence>& occurrences, const WordIndex& index, std::size_t share)
      : occurrences_(occurrences), index_(index), share_(share) {
    ahead_ = occurrences_.next(next_);
  }

  // Up to count whole pages.
  std::vector<std::unique_ptr<PageOccurrences>> read(std::size_t count) {
    std::vector<std::unique_ptr<PageOccurrences>> pages;
    while (pages.size() < count && ahead_) {
      auto page = std::make_unique<PageOccurrences>();
      page->occurrences = std::make_unique<Spool<Occurrence>>(*index_.spill_files, share_);
      page->page = index_.pages[next_.page];
      const std::uint32_t number = next_.page;
      while (ahead_ && next_.page == number) {
        page->occurrences->add(next_);
        ahead_ = occurrences_.next(next_);
      }
      if (!ahead_) page->last = NavigationVariant::group_end;
      page->occurrences->rewind();
      pages.push_back(std::move(page));
    }
    return pages;
  }

 private:
  RecordStream<Occurrence>& occurrences_;
  const WordIndex& index_;
  std::size_t share_;
  bool ahead_ = false;
  Occurrence next_{};
};

// The pages of a group annotated side by side, each apart, while the next
// pages' occurrences are read; they are put in place in page order. A page
// that fails leaves what one page after the other would have left: the
// pages before it in place, none after it begun.
void annotate_pages_side_by_side(RunContext& ctx, const WordIndex& index, std::int64_t g,
                                 RecordStream<Occurrence>& occurrences,
                                 const SortedPageList& page_list) {
  WorkPool pool(ctx.jobs);
  const std::size_t wave = 2 * ctx.jobs;
  // Two waves of pages are held at once.
  PageReader reader(occurrences, index, ctx.budget.pages_in_flight() / (2 * wave));
  auto pending = reader.read(wave);
  while (!pending.empty()) {
    std::vector<std::unique_ptr<PageOccurrences>> coming;
    std::exception_ptr reading_failure;
    try {
      pool.run(pending.size() + 1, [&](std::size_t i) {
        if (i == 0) {
          // Reading comes after the pages before it: a failure of theirs
          // counts first.
          try {
            coming = reader.read(wave);
          } catch (...) {
            reading_failure = std::current_exception();
          }
          return;
        }
        PageOccurrences& page = *pending[i - 1];
        Annotator annotator(ctx, index, g, page_list);
        annotator.placing_deferred = true;
        annotator.wide_share = ctx.budget.wide_lines() / wave;
        annotate_occurrences(annotator, *page.occurrences, page.last);
        page.occurrences.reset();
        page.annotated = true;
      });
    } catch (...) {
      std::size_t placed = 0;
      while (placed < pending.size() && pending[placed]->annotated) {
        put_in_place(ctx, pending[placed++]->page);
      }
      for (std::size_t later = placed + 1; later < pending.size(); ++later) {
        ctx.fs.remove_file(annotated_name(pending[later]->page));
      }
      throw;
    }
    for (const auto& page : pending) put_in_place(ctx, page->page);
    if (reading_failure) std::rethrow_exception(reading_failure);
    pending = std::move(coming);
  }
}

}  // namespace

void annotate_group(RunContext& ctx, const WordIndex& index, std::int64_t g,
                    RecordStream<Occurrence>& occurrences, const SortedPageList& page_list) {
  if (ctx.jobs > 1) {
    annotate_pages_side_by_side(ctx, index, g, occurrences, page_list);
    return;
  }
  Annotator annotator(ctx, index, g, page_list);
  annotate_occurrences(annotator, occurrences, NavigationVariant::group_end);
}

}  // namespace docbase
