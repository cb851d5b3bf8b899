#include "index/page_scan.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "index/index_files.h"
#include "index/word_index.h"
#include "index/word_scan.h"
#include "run/file_names.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// One page's words, found apart from the other pages': the spellings in
// their order of arrival on the page, and the occurrences by those
// numbers in page, line and column order.
struct PageWords {
  TextTable spellings;
  std::vector<bool> dropped;  // per spelling: holds "&nbsp;" in any letter case
  std::vector<std::uint64_t> spelling_count;
  std::uint64_t count = 0;
  bool any_long = false;
  std::uint64_t most_in_line = 0;
  bool starts_in_tag = false;  // the page began inside a tag left open
  bool ends_in_tag = false;
  std::unique_ptr<Spool<FoundWord>> found;
};

// Each line is taken twice, in pieces: once for the line filters, once for
// the words of a line they accept.
std::unique_ptr<PageWords> extract_page(RunContext& ctx, std::uint32_t page,
                                        const std::string& name, bool starts_in_tag,
                                        SpillFiles& files, std::size_t share) {
  auto out = std::make_unique<PageWords>();
  out->found = std::make_unique<Spool<FoundWord>>(files, share);
  out->starts_in_tag = starts_in_tag;
  TwoPassReader input(ctx.fs, name, ctx.line_piece, ctx.kept_line);
  ScanState state;
  state.tag_open = starts_in_tag;
  std::uint32_t line_number = 0;
  std::uint64_t in_line = 0;
  std::string_view piece;
  const auto take_word = [&](const WordPiece& word) {
    const auto [spelling, is_new] = out->spellings.add(word.word);
    if (is_new) {
      out->dropped.push_back(contains(lower(word.word), "&nbsp;"));
      out->spelling_count.push_back(0);
    }
    if (out->dropped[spelling]) return;
    const auto column = static_cast<std::uint32_t>(word.column);
    out->any_long = out->any_long || column >= kFirstWideColumn;
    ++out->spelling_count[spelling];
    ++out->count;
    out->most_in_line = std::max(out->most_in_line, ++in_line);
    out->found->add({page, line_number, column, spelling});
  };
  while (input.next_line()) {
    ++line_number;
    in_line = 0;
    const bool continues_tag = state.tag_open;
    LineLook look(continues_tag);
    input.look_lowered([&look](std::string_view part, std::string_view lowered,
                               std::int64_t start) { look.look(part, lowered, start); });
    if (input.length() >= kNone) throw std::runtime_error("page line too long");
    if (!look.accept(state)) continue;
    WordScanner scanner(continues_tag, look.href(), static_cast<std::int64_t>(input.length()));
    while (input.use(&piece) && scanner.scan(piece, take_word)) {
    }
  }
  out->ends_in_tag = state.tag_open;
  out->found->rewind();
  return out;
}

// A page's words join the run's: its spellings numbered on from the pages
// before it, so that the numbers come out as one scan of all pages in
// order would give them.
void merge_page(Extraction& out, PageWords& words) {
  std::vector<std::uint32_t> number(words.spellings.size());
  // Most of a page's spellings are in the run's table already: the slot,
  // the reference and the text it is compared with are fetched in steps
  // ahead.
  constexpr std::size_t kStep = 4;
  const TextTable& page = words.spellings;
  for (std::size_t s = 0; s < number.size(); ++s) {
    if (s + 3 * kStep < number.size()) out.spellings.fetch_slot(page.tag(s + 3 * kStep));
    if (s + 2 * kStep < number.size()) out.spellings.fetch_slot_reference(page.tag(s + 2 * kStep));
    if (s + kStep < number.size()) out.spellings.fetch_slot_text(page.tag(s + kStep));
    const auto [spelling, is_new] = out.spellings.add_tagged(page.texts()[s], page.tag(s));
    if (is_new) {
      out.dropped.push_back(words.dropped[s]);
      out.spelling_count.push_back(0);
    }
    out.spelling_count[spelling] += words.spelling_count[s];
    number[s] = spelling;
  }
  out.page_count.push_back(words.count);
  out.any_long = out.any_long || words.any_long;
  out.most_in_line = std::max(out.most_in_line, words.most_in_line);
  FoundWord f;
  while (words.found->next(f)) {
    f.spelling = number[f.spelling];
    out.found->add(f);
  }
}

}  // namespace

void extract_pages(RunContext& ctx, Extraction& out, SpillFiles& files, std::size_t budget,
                   WorkPool& pool) {
  ctx.screen.line();
  report_progress(ctx, 1);
  ctx.shell.dir_bare(names::kNumberedPageFiles, Redirect::to(names::kPageListing));
  {
    TextReader listing(ctx.fs, names::kPageListing);
    TextSet seen;
    while (!listing.at_end()) {
      std::string name = lower(listing.read_line());
      // Only the numbered pages: a source page that kept a name beginning
      // with page_ matches the listing's pattern too.
      if (!names::is_numbered_page(name)) continue;
      if (!seen.insert(name).second) continue;
      if (out.pages.size() >= kNone) throw std::runtime_error("too many pages");
      out.pages.push_back(std::move(name));
    }
  }
  // Pages are scanned a wave at a time while the wave before is joined to
  // the run's words; the pages of both waves share the budget.
  const std::size_t wave = ctx.jobs == 1 ? 1 : 2 * ctx.jobs;
  const std::size_t share = budget / (2 * wave);
  bool in_tag = false;
  std::vector<std::unique_ptr<PageWords>> scanned;
  const auto join_scanned = [&out, &scanned] {
    for (auto& words : scanned) {
      merge_page(out, *words);
      words.reset();
    }
    scanned.clear();
  };
  for (std::size_t first = 0; first < out.pages.size(); first += wave) {
    const std::size_t count = std::min(wave, out.pages.size() - first);
    std::vector<std::unique_ptr<PageWords>> words(count);
    pool.run(count + 1, [&](std::size_t i) {
      if (i == 0) {
        join_scanned();
        return;
      }
      const auto page = static_cast<std::uint32_t>(first + i - 1);
      words[i - 1] = extract_page(ctx, page, out.pages[page], i == 1 && in_tag, files, share);
    });
    for (std::size_t i = 0; i < count; ++i) {
      if (words[i]->starts_in_tag != in_tag) {
        const auto page = static_cast<std::uint32_t>(first + i);
        words[i].reset();
        words[i] = extract_page(ctx, page, out.pages[page], in_tag, files, share);
      }
      in_tag = words[i]->ends_in_tag;
    }
    scanned = std::move(words);
  }
  join_scanned();
  out.found->rewind();
}

}  // namespace docbase
