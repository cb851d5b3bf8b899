// The fixed runs of lines that the index, search and content pages share,
// and the highlight script of the annotated pages and search pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/context.h"
#include "run/text_files.h"

namespace docbase {

// The eleven head lines up to "<body>", around the given title line.
void write_page_head(RunContext& ctx, TextWriter& page, std::string_view title_line);

// How the large pages of a document base (the annotated pages, the key-word
// index and search pages) are written: past the system's cache when
// together they come to more than the system keeps unwritten in memory.
// Beyond that the system writes them to disk during the run anyway, and
// copying them into its cache first costs more than the disk's writing.
TextWriter::Caching page_caching(const RunContext& ctx, std::uint64_t occurrence_count);
// The sixteen lines of the advertising page from its first "<br>" to the
// maker's link line.
void write_promotion_lines(RunContext& ctx, TextWriter& page);
// The same lines as one text, each ended by CR LF.
std::string promotion_text(const RunContext& ctx);
void write_intro_lines(TextWriter& page);
void write_maker_lines(RunContext& ctx, TextWriter& page);
// The local date and time, taken once for both lines.
void write_date_time_lines(RunContext& ctx, TextWriter& page);
// The top of the content list and the home index: the head titled "index
// of key words", the intro and maker lines, "<br><br>" and the date and time
// lines.
void write_index_top(RunContext& ctx, TextWriter& page);

// The script that styles (and with find_word reveals) the elements whose id
// is the address fragment.
void write_highlight_script(RunContext& ctx, TextWriter& page);

// "<meta http-equiv=..." naming the run's character set.
std::string charset_line(const RunContext& ctx);
// "<br> <a href="http://info">http://info</a>".
std::string maker_link_line(const RunContext& ctx);
// The link to the content list that ends the navigation blocks and heads
// the key-word entries.
std::string content_link_line();

// The pages of a page group that links lead to, with the names the links
// show for them (the page names without their extension).
struct GroupPages {
  explicit GroupPages(std::int64_t group);
  std::string keyword_index;
  std::string keyword_index_shown;
  std::string search;
  std::string search_shown;
  // The openings of links into the two pages, up to the fragment's name:
  // "<a href=\"" and the page and "#".
  std::string keyword_index_link;
  std::string search_link;
};

}  // namespace docbase
