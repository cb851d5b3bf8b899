#include "pages/search_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "run/external_sort.h"
#include "pages/page_pieces.h"
#include "run/file_names.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

namespace {

constexpr int kQuerySlots = 28;

// The words of a search line, each followed by a blank: in memory up to a
// limit, in a temporary file beyond it, so that a line of any number of
// words costs no more memory than a short one.
class WordList {
 public:
  // held: the bytes kept in memory; piece: the most read back at once.
  WordList(SpillFiles& files, std::size_t held, std::size_t piece)
      : files_(files), held_(held), piece_(piece) {}
  ~WordList() { clear(); }
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;

  void clear() {
    memory_.clear();
    writer_.reset();
    if (!file_.empty()) files_.release(file_);
    file_.clear();
    size_ = 0;
    count_ = 0;
    length_before_last_ = 0;
  }
  void add(std::string_view word) {
    length_before_last_ = size_;
    append(trimmed(word));
    append(" ");
    ++count_;
  }
  std::int64_t count() const { return count_; }
  std::int64_t length_before_last() const { return length_before_last_; }
  // The list's bytes in pieces, each with the position of its first byte.
  void read(const std::function<void(std::string_view, std::int64_t)>& take) {
    if (file_.empty()) {
      take(memory_, 1);
      return;
    }
    writer_->close();
    writer_.reset();
    SpillReader reader(files_.fs(), file_, kSpillBlock);
    std::int64_t start = 1;
    for (std::string_view some; !(some = reader.read_some(piece_)).empty();
         start += static_cast<std::int64_t>(some.size())) {
      take(some, start);
    }
  }
  std::string whole() {
    std::string text;
    read([&text](std::string_view piece, std::int64_t) { text += piece; });
    return text;
  }

 private:
  void append(std::string_view bytes) {
    size_ += static_cast<std::int64_t>(bytes.size());
    if (file_.empty() && memory_.size() + bytes.size() <= held_) {
      memory_ += bytes;
      return;
    }
    if (file_.empty()) {
      file_ = files_.create();
      writer_ = std::make_unique<SpillWriter>(files_.fs(), file_, kSpillBlock);
      writer_->write(memory_.data(), memory_.size());
      memory_.clear();
    }
    writer_->write(bytes.data(), bytes.size());
  }

  SpillFiles& files_;
  std::size_t held_;
  std::size_t piece_;
  std::string memory_;
  std::string file_;
  std::unique_ptr<SpillWriter> writer_;
  std::int64_t size_ = 0;
  std::int64_t count_ = 0;
  std::int64_t length_before_last_ = 0;
};

// The current search line. Its markup goes straight to the page as the
// records come (nothing else is written before the line is closed); the
// word list is kept for the queries.
struct SearchLine {
  SearchLine(SpillFiles& files, std::size_t held, std::size_t piece) : words(files, held, piece) {}
  WordList words;
  std::string anchor;
  bool first_line_closed = false;
};

// One drawn word of a query: the blank at or after the drawn position (when
// it lies before the last word) and the bytes up to the next blank.
struct QuerySlot {
  enum class State { seeking_start, seeking_end, done };
  std::int64_t drawn = 0;
  std::int64_t start = 0;
  State state = State::seeking_start;
  std::string text;

  // The next piece of the word list, starting at position from.
  void read(std::string_view piece, std::int64_t from, std::int64_t length_before_last) {
    const std::int64_t end = from + static_cast<std::int64_t>(piece.size());  // one past
    if (state == State::seeking_start) {
      const std::int64_t at = std::max(drawn, from);
      const std::size_t blank = at < end ? piece.find(' ', static_cast<std::size_t>(at - from))
                                         : std::string_view::npos;
      if (blank == std::string_view::npos) return;
      start = from + static_cast<std::int64_t>(blank);
      if (start > length_before_last) {
        state = State::done;
        return;
      }
      state = State::seeking_end;
    }
    if (state == State::seeking_end) {
      const auto copy_from = static_cast<std::size_t>(std::max(start, from) - from);
      const std::int64_t search_from = std::max(start + 1, from);
      const std::size_t next = search_from < end
                                   ? piece.find(' ', static_cast<std::size_t>(search_from - from))
                                   : std::string_view::npos;
      const std::size_t stop = next == std::string_view::npos ? piece.size() : next;
      text.append(piece.substr(copy_from, stop - copy_from));
      if (next != std::string_view::npos) state = State::done;
    }
  }
};

// The query drawn from a word list that comes in pieces.
std::string draw_query(RandomGenerator& random, std::int64_t length_before_last,
                       const std::function<void(const std::function<void(std::string_view, std::int64_t)>&)>& read) {
  std::array<QuerySlot, kQuerySlots> slots;
  const std::int64_t l = length_before_last;
  for (auto& slot : slots) {
    const double r = random.next_fraction();
    slot.drawn = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(r * static_cast<double>(l))), 1);
  }
  read([&](std::string_view piece, std::int64_t from) {
    for (auto& slot : slots) slot.read(piece, from, l);
  });
  // A slot whose word has no blank after it stays empty.
  for (auto& slot : slots) {
    if (slot.state != QuerySlot::State::done) slot.text.clear();
  }
  for (std::size_t i = 0; i + 1 < slots.size(); ++i) {
    for (std::size_t j = i + 1; j < slots.size(); ++j) {
      if (slots[j].text == slots[i].text) slots[j].text.clear();
    }
  }
  std::string query;
  for (const auto& slot : slots) query += slot.text;
  return query;
}

void write_plain_form(TextWriter& page, const WordIndex& index, const Occurrence& o,
                      const GroupPages& group) {
  const WordIdText id = index.words[o.word].id();
  page.write_pieces(" <span id=\"", id, "_", DecimalText(o.number), "\">", group.keyword_index_link,
                    id, "\">", index.spellings[o.spelling], "</a></span>");
}

void write_head_form(TextWriter& page, const WordIndex& index, const Occurrence& o,
                     const GroupPages& group) {
  const WordIdText id = index.words[o.word].id();
  const std::string_view word = index.spellings[o.spelling];
  page.write_pieces("<span id=\"", id, "_", DecimalText(o.number), "\">", word,
                    " &nbsp </span>&nbsp ", group.keyword_index_link, id, "\">", word, "</a></span>");
}

void close_line(RunContext& ctx, const RunIdentity& identity, TextWriter& page, SearchLine& line,
                const WordIndex& index, const Occurrence& ending, const GroupPages& group,
                RandomGenerator& random) {
  const WordIdText ending_id = index.words[ending.word].id();
  const std::string& ending_page = index.pages[ending.page];
  if (!line.first_line_closed) {
    line.anchor = ending_id;
    line.first_line_closed = true;
  }
  page.write_line("<br>");  // ends the markup line
  page.write_pieces(group.keyword_index_link, line.anchor, "\">", group.keyword_index_shown,
                    "</a>\r\n");
  page.write_pieces("&nbsp <a href=\"", names::kHomeIndex, "#", line.anchor, "\">index</a>\r\n");
  page.write_pieces("&nbsp <a href=\"", names::kContentList, "#", ending_page, "\"> Content (",
                    ending_page, ")</a>\r\n");
  line.anchor = ending_id;
  const std::string query =
      line.words.count() <= kQuerySlots
          ? line.words.whole()
          : draw_query(random, line.words.length_before_last(),
                       [&line](const auto& take) { line.words.read(take); });
  const std::string& destination = identity.destination_address;
  if (!destination.empty()) {
    page.write_pieces("&nbsp <a href=\"", ctx.search_engine_url, query, " site:", destination,
                      "\"> ", destination, "</a>\r\n");
  }
  const std::string& target = identity.target_site;
  if (!target.empty()) {
    page.write_pieces("&nbsp <a href=\"", ctx.search_engine_url, query, " site:", target, "\"> ",
                      target, "</a>\r\n");
  }
  page.write_pieces("&nbsp <a href=\"", ctx.search_engine_url, query, "\"> web_search </a>\r\n");
  page.write_line("<br><br>");
}

}  // namespace

std::string select_query_words(std::string_view word_list, std::int64_t length_before_last,
                               RandomGenerator& random) {
  return draw_query(random, length_before_last, [word_list](const auto& take) { take(word_list, 1); });
}

void write_search_page(RunContext& ctx, const RunIdentity& identity, const WordIndex& index,
                       std::int64_t group, RecordStream<Occurrence>& occurrences,
                       RandomGenerator& random) {
  const GroupPages pages(group);
  TextWriter page(ctx.fs, pages.search, page_caching(ctx, index.occurrence_count));
  write_page_head(ctx, page, "<title>search.htm, content (only words) from input *.htm files</title>");
  write_highlight_script(ctx, page);
  // A search line is a run of occurrences with the same line number, whatever
  // their pages: the last line of one page and the first of the next merge
  // when their numbers are equal.
  SearchLine line(*index.spill_files, ctx.kept_line, ctx.line_piece);
  Occurrence o;
  Occurrence previous;
  bool first = true;
  OccurrencesAhead ahead(occurrences, index);
  while (ahead.next(o)) {
    const bool starts_line = first || o.line != previous.line;
    if (starts_line && !first) {
      close_line(ctx, identity, page, line, index, o, pages, random);
      write_head_form(page, index, o, pages);
    } else {
      write_plain_form(page, index, o, pages);  // the page's first line, or a continuation
    }
    if (starts_line) line.words.clear();
    line.words.add(index.spellings[o.spelling]);
    previous = o;
    first = false;
  }
  if (!first) close_line(ctx, identity, page, line, index, previous, pages, random);
  page.write_line("</body> <br>");
  page.write_line("</html> <br>");
  page.close();
}

}  // namespace docbase
