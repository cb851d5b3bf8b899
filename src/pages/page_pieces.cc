/*
 * Builds the markup that several kinds of pages share, filling in the run's values (character set,
 * maker's address, highlight colour and size) from the RunContext. The write functions append to
 * the caller's TextWriter, so the order of calls is the order of the lines on the page. They
 * neither close the writer nor end the body; that stays with the caller. write_index_top shows the
 * intended chain: head, intro, maker lines, then date and time.
 */
#include "pages/page_pieces.h"

#include "run/file_names.h"
#include "run/strings.h"

namespace docbase {

// Only names the character set. Nothing is converted here, so text written to the page has to be
// in ctx.code_page already.
std::string charset_line(const RunContext& ctx) {
  return "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + ctx.code_page +
         "\">";
}

std::string maker_link_line(const RunContext& ctx) {
  return "<br> <a href=\"http://" + ctx.info_address + "\">http://" + ctx.info_address + "</a>";
}

// Members are initialised in the order the struct declares them, not in the order of this list.
// The shown names and the link openings read keyword_index and search, so those two must stay
// declared ahead of them. The link openings are unfinished on purpose: the caller adds the
// fragment, the closing quote and bracket, the text and the end tag.
GroupPages::GroupPages(std::int64_t group)
    : keyword_index(names::keyword_index_page(group)),
      keyword_index_shown(names::page_stem(keyword_index)),
      search(names::search_page(group)),
      search_shown(names::page_stem(search)),
      keyword_index_link("<a href=\"" + keyword_index + "#"),
      search_link("<a href=\"" + search + "#") {}

// Has no fragment, so it leads to the top of the list; the search pages build their own content
// link with a page name as fragment.
std::string content_link_line() {
  return "<a href=\"" + names::kContentList + "\"> Content </a><br>";
}

TextWriter::Caching page_caching(const RunContext& ctx, std::uint64_t occurrence_count) {
  // Each occurrence brings its link group, its search line and its key-word
  // entry: some hundreds of bytes, never fewer than this in the
  // collections measured.
  constexpr std::uint64_t kPageBytesPerOccurrence = 512;
  const std::uint64_t limit = ctx.unwritten_data_limit;
  // A limit of 0 means the system's figure is not known and keeps ordinary caching. Dividing the
  // limit, rather than multiplying the count, cannot overflow and gives the same answer: with 1
  // GiB the quotient is 2097152, so that many occurrences stay ordinary and one more goes past the
  // cache. A limit below 512 gives 0, so a single occurrence is enough.
  const bool large = limit > 0 && occurrence_count > limit / kPageBytesPerOccurrence;
  return large ? TextWriter::Caching::past_cache : TextWriter::Caching::ordinary;
}

// title_line is the whole title element, tags included. The body is left open for the caller's
// lines.
void write_page_head(RunContext& ctx, TextWriter& page, std::string_view title_line) {
  page.write_line("<html>");
  page.write_line("<br>");
  page.write_line("<head>");
  page.write_line("<br>");
  page.write_line(charset_line(ctx));
  page.write_line("<br>");
  page.write_line(title_line);
  page.write_line("<br>");
  page.write_line("</head>");
  page.write_line("<br>");
  page.write_line("<body>");
}

std::string promotion_text(const RunContext& ctx) {
  // Adjacent literals join into one line, so the commas alone separate the entries; a dropped
  // comma would merge two lines without an error. The fifteen entries and the maker's link make
  // the sixteen lines.
  static constexpr const char* kFixedLines[] = {
      "<br>",
      "<br> <b> PROMOTE YOUR BRAND WITH OUR PROGRAMS </b>",
      "<br>",
      "<br> Our programs are intended for companis who want to consolidate their brand "
      "through free distribution of the programs.",
      "<br> Advertising messages and search links in the programs are tailored to each "
      "customer individually.",
      "<br>",
      "<br> PLACEMENT OF ADVERTISING MESSAGES",
      "<br> The programs read advertising messages from the web address specified by the "
      "buyer when ordering.",
      "<br> Advertisement messages are placed in the all-words index and other output files.",
      "<br>",
      "<br> GOOGLE SEARCH PHRASES",
      "<br> The programs generate Google search strings for all words in the all-words index "
      "and target the web address specified by the buyer when ordering.",
      "<br>",
      "<br> Remember: the all-words index file is accessible while reading output file, just "
      "by double-clicking on any word.",
      "<br> More info at:",
  };
  std::string text;
  // The line ends are added here because write_promotion_lines hands over the whole text in one
  // write_text call.
  for (const char* line : kFixedLines) text.append(line).append("\r\n");
  text.append(maker_link_line(ctx)).append("\r\n");
  return text;
}

void write_promotion_lines(RunContext& ctx, TextWriter& page) {
  page.write_text(promotion_text(ctx));
}

void write_intro_lines(TextWriter& page) {
  page.write_line("<br>");
  page.write_line("QUICK AND EASY INFORMATION SEARCH");
  page.write_line("<br>");
  page.write_line(
      "We offer users a fast and efficient way to search for information in input files, and "
      "they can also continue their search with the help of program-defined Google search "
      "phrases.");
  page.write_line("<br>");
  page.write_line("Just double-clicking on any word is enough to access the index of all words.");
  page.write_line("<br>");
  page.write_line("<br>");
}

// Unlike maker_link_line, the link has no "<br>" before it, as the line above already breaks.
void write_maker_lines(RunContext& ctx, TextWriter& page) {
  page.write_line("Details:");
  page.write_line("<br>");
  page.write_line("<a href=\"http://" + ctx.info_address + "\">http://" + ctx.info_address +
                  "</a>");
}

void write_date_time_lines(RunContext& ctx, TextWriter& page) {
  // Two readings of the clock around midnight could pair the old date with the new time.
  const LocalTime now = ctx.env.clock.now();
  page.write_line("Date (mm-dd-yy) = " + pad_left(now.month, 2, '0') + "-" +
                  pad_left(now.day, 2, '0') + "-" + pad_left(now.year, 4, '0') + "<br>");
  // The extra blanks line up the equals sign with the one in the date line.
  page.write_line("Time (h:m:s)    = " + pad_left(now.hour, 2, '0') + ":" +
                  pad_left(now.minute, 2, '0') + ":" + pad_left(now.second, 2, '0') + "<br>");
}

void write_index_top(RunContext& ctx, TextWriter& page) {
  write_page_head(ctx, page, "<title>index of key words</title>");
  write_intro_lines(page);
  write_maker_lines(ctx, page);
  page.write_line("<br><br>");
  write_date_time_lines(ctx, page);
}

void write_highlight_script(RunContext& ctx, TextWriter& page) {
  const std::string rule = "document.writeln(self.location.hash + \"";
  page.write_line("<script language=\"javascript\">");
  page.write_line("if (history.length > 0)");
  page.write_line("{");
  // The quotes are escaped twice: once for C++, and once more for the script's own string in the
  // page.
  page.write_line("document.writeln(\"<style type=\\\"text/css\\\">\");");
  page.write_line(rule + " { color: " + ctx.font_color + " } \");");
  page.write_line(rule + " { font-size: " + ctx.font_size + " } \");");
  page.write_line(rule + " { font-weight: bold } \");");
  // Link groups are written only with find_word on, so without it there is nothing hidden to
  // reveal and the script is one line shorter.
  if (ctx.find_word) page.write_line(rule + " { display: inline } \");");
  page.write_line("document.writeln(\"</style>\");");
  page.write_line("}");
  page.write_line("</script>");
}

}  // namespace docbase
