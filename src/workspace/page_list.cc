// The page list: fixes the set, order and names of the pages, the
// advertising page first, and turns each page into its numbered word-source
// page.
#include "workspace/page_list.h"

#include <string>

#include "run/file_names.h"
#include "run/strings.h"
#include "run/text_files.h"
#include "workspace/workspace.h"

namespace docbase {

namespace {


int template_width(std::int64_t count) {
  if (count < 2) return 0;
  int width = 2;
  std::int64_t limit = 10;
  while (count > limit && width < 8) {
    limit *= 10;
    ++width;
  }
  return width;
}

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
    if (contains(lower(list.read_line()), ".htm")) ++pages;
  }
  return pages;
}

void write_word_source_page(RunContext& ctx, const std::string& page_path,
                            const std::string& word_source_path, bool& table_mode) {
  TextReader page(ctx.fs, page_path);
  TextWriter word_source(ctx.fs, word_source_path);
  std::string converted;
  while (!page.at_end()) {
    if (word_source_line(page.read_line(), table_mode, &converted)) {
      word_source.write_line(converted);
    }
  }
  page.close();
  word_source.close();
}

}  // namespace

std::string page_number_template(std::int64_t page_count, std::int64_t file_count) {
  return std::string(template_width(page_count >= 2 ? page_count : file_count), '0');
}

std::string numbered_page_name(std::int64_t k, std::string_view number_template) {
  return "page_" + pad_left(k, static_cast<int>(number_template.size()), '0') + ".htm";
}

bool word_source_line(std::string_view line, bool& table_mode, std::string* out) {
  std::string kept = trim_right(line);
  std::string stripped = trim(kept);
  if (contains(stripped, "<pre>") || stripped == "</pre>") return false;

  std::string folded = lower(stripped);
  if (contains(folded, "<table ")) table_mode = true;
  if (contains(folded, "</table")) table_mode = false;
  if (table_mode) {
    *out = kept;
    return true;
  }

  std::string result;
  const std::size_t leading_blanks = kept.size() - stripped.size();
  for (std::size_t i = 0; i < leading_blanks; ++i) result += "&nbsp;";
  result += kept;
  if (trim(left(result, 4)) != "<br>") result.insert(0, "<br>");

  out->clear();
  for (char c : result) {
    if (static_cast<unsigned char>(c) > 15) out->push_back(c);
  }
  return true;
}

bool is_numbered_page_name(std::string_view name) {
  constexpr std::string_view kPrefix = "page_";
  constexpr std::string_view kSuffix = ".htm";
  if (name.size() <= kPrefix.size() + kSuffix.size()) return false;
  std::string folded = lower(name);
  std::string_view view = folded;
  if (!view.starts_with(kPrefix) || !view.ends_with(kSuffix)) return false;
  for (char c : view.substr(kPrefix.size(), view.size() - kPrefix.size() - kSuffix.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void prepare_page_list(RunContext& ctx) {
  ctx.shell.dir_bare("htm_in\\*.htm*", Redirect::to(names::kPageListing));
  ctx.shell.sort(names::kPageListing, names::kSortedPageListing);
  write_page_list(ctx);

  const std::string number_template = page_number_template(count_pages(ctx), ctx.file_count);

  // One switch for the whole stage: a table left open on one page goes on
  // into the next.
  bool table_mode = false;
  std::int64_t page_number = 0;
  TextReader list(ctx.fs, names::kListing);
  while (!list.at_end()) {
    std::string name = lower(list.read_line());
    std::int64_t p = find(1, name, ".htm");
    if (p == 0) continue;
    std::string word_source = left(name, p - 1) + "_01.htm";
    // A source page named page.htm (its copy kept that name because
    // file_page.txt was taken) would write over numbered page 1, or leave a
    // stray numbered page behind. file_page.htm, whose word-source page
    // takes this name, sorts earlier and has been copied already.
    if (is_numbered_page_name(word_source)) word_source = "file_" + word_source;
    write_word_source_page(ctx, "htm_in\\" + name, word_source, table_mode);
    ++page_number;
    ctx.shell.copy(word_source, numbered_page_name(page_number, number_template),
                   Redirect::to(names::kNull));
  }
}

}  // namespace docbase
