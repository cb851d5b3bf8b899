// The page list: fixes the set, order and names of the pages, the
// advertising page first, and turns each page into its numbered word-source
// page.
#include "workspace/page_list.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "run/file_names.h"
#include "run/line_pieces.h"
#include "run/strings.h"
#include "run/text_files.h"
#include "run/work_pool.h"
#include "workspace/workspace.h"

namespace docbase {

namespace {

// dir_01.txt: the advertising page, then the sorted listing of htm_in
// lower-cased, without the advertising page's own line. A source page whose
// name merely holds its name (my_f_promote.htm) stays.
void write_page_list(RunContext& ctx) {
  TextReader sorted(ctx.fs, names::kSortedPageListing);
  TextWriter list(ctx.fs, names::kListing);
  list.write_line(names::kAdvertisingPage);
  while (!sorted.at_end()) {
    std::string name = lower(sorted.read_line());
    if (name != names::kAdvertisingPage) list.write_line(name);
  }
  sorted.close();
  list.close();
}

std::int64_t count_pages(RunContext& ctx) {
  std::int64_t pages = 0;
  TextReader list(ctx.fs, names::kListing);
  while (!list.at_end()) {
    if (contains(lower(list.read_line()), names::kPageExtension)) ++pages;
  }
  return pages;
}

// How a page line is written for word extraction.
struct WordSourceForm {
  bool dropped = false;    // a <pre> line
  bool unchanged = false;  // inside a table
  bool br = false;         // "<br>" goes in front
  std::int64_t nbsp = 0;   // then this many "&nbsp;"
  std::int64_t length = 0;  // the line's bytes written: those before its trailing blanks
};

// What rewriting a page line needs to know of it before it writes a byte,
// gathered from its pieces (the line as read and lower-cased).
class WordSourceLook {
 public:
  void look(std::string_view piece, std::string_view lowered, std::int64_t start) {
    for (FirstMatch* match : {&pre_, &end_pre_, &br_}) match->look(piece, start);
    table_.look(lowered, start);
    end_table_.look(lowered, start);
    const std::size_t first = piece.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    if (first_kept_ == 0) first_kept_ = start + static_cast<std::int64_t>(first);
    last_kept_ = start + static_cast<std::int64_t>(piece.find_last_not_of(' '));
  }

  // How the line is written; table_mode runs on from line to line. The line
  // L is the line without its trailing blanks, T is L without its leading
  // ones.
  WordSourceForm form(bool& table_mode) const {
    WordSourceForm form;
    form.length = last_kept_;
    const std::int64_t leading = first_kept_ == 0 ? 0 : first_kept_ - 1;
    // "<pre>" holds no blank, so the line holds it where T does.
    const bool is_end_pre = form.length - leading == 6 && end_pre_.position() == first_kept_;
    if (pre_.position() > 0 || is_end_pre) {
      form.dropped = true;
      return form;
    }
    // "<table " ends in a blank: it must end before L does.
    if (table_.position() > 0 && table_.position() + 6 <= last_kept_) table_mode = true;
    if (end_table_.position() > 0) table_mode = false;
    if (table_mode) {
      form.unchanged = true;
      return form;
    }
    form.nbsp = leading;
    form.br = leading > 0 || br_.position() != 1;
    return form;
  }

 private:
  FirstMatch pre_{"<pre>"}, end_pre_{"</pre>"}, br_{"<br>"};
  FirstMatch table_{"<table "}, end_table_{"</table"};
  std::int64_t first_kept_ = 0;  // the first byte that is no blank
  std::int64_t last_kept_ = 0;   // the last one
};

// The line's start as the form has it.
template <typename Write>
void write_form_start(const WordSourceForm& form, Write&& write) {
  if (form.unchanged) return;
  if (form.br) write("<br>");
  for (std::int64_t i = 0; i < form.nbsp; ++i) write("&nbsp;");
}

// A piece of the line starting at position start, as the form has it:
// nothing past L, and outside tables no byte below 16.
template <typename Write>
void write_form_piece(const WordSourceForm& form, std::string_view piece, std::int64_t start,
                      std::string& scratch, Write&& write) {
  if (start > form.length) return;
  piece = piece.substr(0, static_cast<std::size_t>(form.length - start + 1));
  const auto control = [](char c) { return static_cast<unsigned char>(c) <= 15; };
  if (form.unchanged || std::none_of(piece.begin(), piece.end(), control)) {
    write(piece);
    return;
  }
  scratch.clear();
  for (char c : piece) {
    if (!control(c)) scratch.push_back(c);
  }
  write(std::string_view(scratch));
}

// Each line is taken twice, in pieces: once to find its form, once to
// write it.
void write_word_source_page(RunContext& ctx, const std::string& page_path,
                            const std::string& word_source_path, bool& table_mode) {
  TwoPassReader page(ctx.fs, page_path, ctx.line_piece, ctx.kept_line);
  TextWriter word_source(ctx.fs, word_source_path);
  std::string scratch;
  std::string_view piece;
  const auto write = [&word_source](std::string_view text) { word_source.write_text(text); };
  while (page.next_line()) {
    WordSourceLook look;
    page.look_lowered([&look](std::string_view part, std::string_view lowered,
                              std::int64_t start) { look.look(part, lowered, start); });
    const WordSourceForm form = look.form(table_mode);
    if (form.dropped) continue;
    write_form_start(form, write);
    std::int64_t start = 1;
    while (page.use(&piece)) {
      write_form_piece(form, piece, start, scratch, write);
      start += static_cast<std::int64_t>(piece.size());
    }
    word_source.write_line();
  }
  word_source.close();
}

// A listed page and the word-source page it becomes.
struct ListedPage {
  std::string path;
  std::string word_source;
};

// Pages whose names differ in letter case only share a word-source page.
bool word_sources_apart(const std::vector<ListedPage>& pages) {
  std::vector<std::string_view> names;
  for (const ListedPage& page : pages) names.push_back(page.word_source);
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// Each page's word-source page, copied to its numbered page. One switch
// runs through the whole stage: a table left open on one page goes on into
// the next. The pages are rewritten several at once, each apart, as if
// they began as the page before the wave ended; a page that began
// otherwise is rewritten again once its predecessor is known, which a
// table left open at a page's end alone causes. Pages that share a
// word-source page are rewritten one after the other.
void write_word_source_pages(RunContext& ctx, const std::vector<ListedPage>& pages,
                             std::size_t width) {
  const std::size_t jobs = word_sources_apart(pages) ? ctx.jobs : 1;
  WorkPool pool(jobs);
  const std::size_t wave = jobs == 1 ? 1 : 2 * jobs;
  bool table_mode = false;
  for (std::size_t first = 0; first < pages.size(); first += wave) {
    const std::size_t count = std::min(wave, pages.size() - first);
    const bool assumed = table_mode;
    std::vector<char> ends_in_table(count, 0);
    pool.run(count, [&](std::size_t i) {
      bool mode = assumed;
      write_word_source_page(ctx, pages[first + i].path, pages[first + i].word_source, mode);
      ends_in_table[i] = mode;
    });
    for (std::size_t i = 0; i < count; ++i) {
      const ListedPage& page = pages[first + i];
      if (table_mode != assumed) {
        write_word_source_page(ctx, page.path, page.word_source, table_mode);
      } else {
        table_mode = ends_in_table[i] != 0;
      }
      ctx.shell.copy(page.word_source, names::numbered_page(first + i + 1, width),
                     Redirect::to(names::kNull));
    }
  }
}

}  // namespace

std::size_t page_number_width(std::int64_t page_count, std::int64_t file_count) {
  return names::page_number_width(page_count >= 2 ? page_count : file_count);
}

bool word_source_line(std::string_view line, bool& table_mode, std::string* out) {
  WordSourceLook look;
  look.look(line, lower(line), 1);
  const WordSourceForm form = look.form(table_mode);
  if (form.dropped) return false;
  out->clear();
  std::string scratch;
  const auto write = [out](std::string_view text) { out->append(text); };
  write_form_start(form, write);
  write_form_piece(form, line, 1, scratch, write);
  return true;
}

void prepare_page_list(RunContext& ctx, std::int64_t file_count) {
  ctx.shell.dir_bare(names::in_folder(names::kPageFolder, names::kPageLikeFiles),
                     Redirect::to(names::kPageListing));
  ctx.shell.sort(names::kPageListing, names::kSortedPageListing);
  write_page_list(ctx);

  const std::size_t width = page_number_width(count_pages(ctx), file_count);

  std::vector<ListedPage> pages;
  TextReader list(ctx.fs, names::kListing);
  while (!list.at_end()) {
    std::string name = lower(list.read_line());
    if (!contains(name, names::kPageExtension)) continue;
    std::string word_source = names::word_source_page(names::page_stem(name));
    // A source page named page.htm (its copy kept that name because
    // file_page.txt was taken) would write over numbered page 1, or leave a
    // stray numbered page behind. file_page.htm, whose word-source page
    // takes this name, sorts earlier and has been copied already.
    if (names::is_numbered_page(word_source)) word_source = "file_" + word_source;
    pages.push_back({names::in_folder(names::kPageFolder, name), std::move(word_source)});
  }
  list.close();
  write_word_source_pages(ctx, pages, width);
}

}  // namespace docbase
