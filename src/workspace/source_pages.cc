// The input documents become source pages: discovery and count of the text
// files in txt_in, working copies under safe names, one minimal HTML page
// per copy, the confirmation, and the hand-over into htm_in.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run/file_names.h"
#include "run/line_pieces.h"
#include "run/prompts.h"
#include "run/strings.h"
#include "run/text_files.h"
#include "run/work_pool.h"
#include "workspace/input_folder.h"
#include "workspace/safe_names.h"
#include "workspace/workspace.h"

namespace docbase {

namespace {

const std::string kInputTexts = names::in_folder(names::kInputFolder, names::kTextFiles);
const std::string kTextCopies = names::in_folder(names::kTextCopyFolder, names::kTextFiles);
const std::string kSourcePages = names::in_folder(names::kSourcePageFolder, names::kPageFiles);

bool names_text_file(std::string_view listed_name) {
  return names::text_extension_position(listed_name) != 0;
}

// Renames every listed working copy whose safe name differs from its
// trimmed name. A rename that fails (the safe name is taken) leaves the
// copy as it is; the interpreter reports it on the console.
void renaming_pass(RunContext& ctx) {
  ctx.shell.dir_bare(kTextCopies, Redirect::to(names::kTextCopyListing));
  TextReader listing(ctx.fs, names::kTextCopyListing);
  while (!listing.at_end()) {
    std::string listed = listing.read_line();
    if (!names_text_file(listed)) continue;
    std::string safe = safe_name(listed);
    if (safe != trim(listed)) ctx.shell.rename(names::in_folder(names::kTextCopyFolder, listed), safe);
  }
}

// The page wraps the copy's lines, trailing blanks removed, in <pre>;
// nothing is escaped, so markup in the text stays markup.
void write_source_page(RunContext& ctx, const std::string& copy_path,
                       const std::string& page_path) {
  TextWriter page(ctx.fs, page_path);
  page.write_line("<HTML>");
  page.write_line("<head>");
  page.write_line(
      "<meta http-equiv=\"content-type\"  content=\"text/HTML; charset=utf-8\">");
  page.write_line("<title>");
  page.write_line(page_path);
  page.write_line("</title>");
  page.write_line("</head>");
  page.write_line("<body>");
  page.write_line("<pre>");
  // Each line piece by piece: a run of blanks is written once something
  // other than a blank follows it on the line.
  TextReader copy(ctx.fs, copy_path);
  std::string piece;
  while (!copy.at_end()) {
    std::uint64_t blanks = 0;
    bool ended = false;
    while (!ended) {
      piece.clear();
      ended = copy.read_line_piece(piece, ctx.line_piece);
      const std::size_t last = piece.find_last_not_of(' ');
      if (last == std::string::npos) {
        blanks += piece.size();
        continue;
      }
      page.write_repeated(" ", blanks);
      page.write_text(std::string_view(piece).substr(0, last + 1));
      blanks = piece.size() - last - 1;
    }
    page.write_line();
  }
  copy.close();
  page.write_line("</pre>");
  page.write_line("</body>");
  page.write_line("</html>");
  page.close();
}

// A name as it can be shown on one console line: bytes below 32 and DEL
// are written as \xNN.
std::string printable(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string left_out_reason(const LeftOutText& entry) {
  switch (entry.reason) {
    case LeftOutReason::windows_name:
      return "its name holds a byte below 32 or one of < > : \" / \\ | ? *";
    case LeftOutReason::too_long:
      return "its name is longer than " + std::to_string(kMaxInputNameBytes) + " bytes";
    case LeftOutReason::case_twin:
      return "its name differs from " + printable(entry.twin) + " only in letter case";
    case LeftOutReason::not_regular:
      return "it is not a regular file";
  }
  return {};
}

// The texts of txt_in that no listing will show, one line each, so that no
// document is lost without a word.
void name_left_out_inputs(RunContext& ctx) {
  for (const LeftOutText& entry : read_input_folder(ctx.fs).left_out) {
    if (!wildcard_match(names::kTextFiles, entry.name)) continue;
    ctx.env.console.write_error(names::in_folder(names::kInputFolder, printable(entry.name)) +
                                " is left out: " + left_out_reason(entry) + "\n");
  }
}

// The commands that list or copy the texts of txt_in, which see only the
// entries the run takes as texts.
struct InputShell {
  explicit InputShell(RunContext& ctx) : view(ctx.fs), shell(view, ctx.env.console) {}
  InputFolderView view;
  CommandInterpreter shell;
};

// The working copy whose text each source page holds, by the page's
// lower-cased path.
using PageOwners = std::map<std::string, std::string>;

// Two copies can still reach one page name: a.txt and a.txt b.txt both
// give a.htm, and f_promote.txt keeps its name when file_f_promote.txt is
// taken, so that the advertising page takes its page's place in htm_in.
// The copy that loses its page is named on standard error.
void name_copy_losing_its_page(RunContext& ctx, PageOwners& owners, std::string_view listed,
                               const std::string& page) {
  const std::string key = lower(page);
  std::string lost, reason;
  if (key == names::in_folder(names::kSourcePageFolder, names::kAdvertisingPage)) {
    lost = trim(listed);
    reason = "the advertising page takes its page name " + names::kAdvertisingPage;
  } else if (const auto earlier = owners.find(key); earlier != owners.end()) {
    lost = earlier->second;
    reason = printable(trim(listed)) + " takes its page name " + page.substr(page.find('\\') + 1);
  }
  if (!lost.empty()) {
    ctx.env.console.write_error(names::in_folder(names::kTextCopyFolder, printable(lost)) +
                                " gets no page: " + reason + "\n");
  }
  owners[key] = trim(listed);
}

}  // namespace

void discover_input(RunContext& ctx) {
  require_usable_folder(ctx, names::kOutputFolder, FolderUse::write);
  require_usable_folder(ctx, names::kInputFolder, FolderUse::read);
  // htm_out is emptied; unredirected, so a missing folder shows the
  // interpreter's message.
  ctx.shell.dir("", Redirect::to(names::emptying_listing(names::kOutputFolder)));
  ctx.shell.del(names::in_folder(names::kOutputFolder, names::kAllFiles));

  InputShell(ctx).shell.dir_bare(kInputTexts, Redirect::to(names::kInputListing));
  name_left_out_inputs(ctx);
  std::int64_t text_files = 0;
  TextReader listing(ctx.fs, names::kInputListing);
  while (!listing.at_end()) {
    // Small letters only: a folder of *.TXT names counts as empty.
    if (contains(listing.read_line(), names::kTextExtension)) ++text_files;
  }
  listing.close();
  if (text_files == 0) {
    ctx.screen.line();
    ctx.screen.rule(28);
    ctx.screen.line("Subfolder txt_in is empty");
    ctx.screen.line();
    stop_prompt(ctx);
  }
}

std::int64_t count_input_files(RunContext& ctx) {
  ctx.screen.line();
  InputShell(ctx).shell.dir_bare(kInputTexts, Redirect::to(names::kInputCopyListing));
  std::int64_t lines = 0;
  TextReader listing(ctx.fs, names::kInputCopyListing);
  while (!listing.at_end()) {
    listing.read_line();
    ++lines;
  }
  listing.close();
  if (lines == 0) {
    ctx.screen.rule(18);
    ctx.screen.line("missing txt_in subfolder");
    ctx.screen.line();
    any_key_stop(ctx, 1);
  }
  return lines;
}

void convert_source_pages(RunContext& ctx, std::int64_t file_count) {
  InputShell(ctx).shell.copy(kInputTexts, names::in_folder(names::kTextCopyFolder, ""),
                             Redirect::to(names::kNull));
  // The second pass retries the copies whose rename failed in the first.
  renaming_pass(ctx);
  renaming_pass(ctx);

  ctx.shell.dir_bare(kTextCopies, Redirect::to(names::kTextCopyListing));
  // The copies and their pages, in the listing's order.
  std::vector<std::pair<std::string, std::string>> pages;
  PageOwners owners;
  bool pages_apart = true;
  TextReader listing(ctx.fs, names::kTextCopyListing);
  while (!listing.at_end()) {
    std::string listed = listing.read_line();
    if (!names_text_file(listed)) continue;
    // The page is named after the trimmed name; the copy is read under the
    // name it is listed with.
    std::string page = names::source_page(listed);
    pages_apart = pages_apart && owners.count(lower(page)) == 0;
    name_copy_losing_its_page(ctx, owners, listed, page);
    pages.emplace_back(names::in_folder(names::kTextCopyFolder, listed), std::move(page));
    if (static_cast<std::int64_t>(pages.size()) == file_count) break;
  }
  listing.close();
  // The pages are written several at once; copies that reach one page
  // write it one after the other, the last one's text staying.
  WorkPool pool(pages_apart ? ctx.jobs : 1);
  pool.run(pages.size(),
           [&](std::size_t i) { write_source_page(ctx, pages[i].first, pages[i].second); });

  ctx.screen.line("----- dir htm_wrk -----");
  ctx.shell.dir_bare(kSourcePages, Redirect::console());
  ctx.screen.line();
  ctx.screen.rule(23);
  ctx.screen.line("number of files =" + integer_item(file_count));
  ctx.screen.line();
  confirmation_prompt(ctx, "<1> continue", "<2> end");
}

void hand_over_source_pages(RunContext& ctx) {
  ctx.screen.line();
  ctx.shell.md(names::kPageFolder, Redirect::to(names::kNull));
  ctx.shell.del(names::in_folder(names::kPageFolder, names::kAllFiles), Redirect::to(names::kNull));
  ctx.shell.copy(kSourcePages, names::in_folder(names::kPageFolder, ""), Redirect::to(names::kNull));
}

}  // namespace docbase
