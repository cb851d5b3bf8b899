// The display parameters: the table of choices is written to
// publisher_para.txt, read back and shown as an overview; the values the
// pages use are fixed.
#include <cmath>
#include <cstdint>
#include <string>

#include "run/dialogue.h"
#include "run/file_names.h"
#include "run/strings.h"
#include "run/text_files.h"

namespace docbase {

namespace {

// The order of these 45 lines is part of the logic. The code pages must stand between the first
// heading and the colour heading, as pairs of name and description, because set_display_parameters
// counts and reads them two at a time. Headings are told apart by their words alone, so no other
// line may hold "code page" or "font color".
constexpr std::string_view kParameterLines[] = {
    "====== CODE PAGE ======",
    "Windows-1250",
    "Central Europe languages: Albanian, Croatian, Czech, Hungarian, Polish, Romanian, Serbian "
    "(Latin), Slovak, Slovenian",
    "Windows-1251",
    "Cyrillic languages: Azeri, Belarusian, Bulgarian, Macedonian, Kazakh, Kyrgyz, Mongolian, "
    "Russian, Serbian, Tatar, Ukrainian, Uzbek",
    "Windows-1252",
    "Latin 1 languages: Afrikaans, Basque, Catalan, Danish, Dutch, English, Faroese, Finnish, "
    "French, Galician, German, Icelandic, Indonesian, Italian, Malay, Norwegian, Portuguese, "
    "Spanish, Swahili, Swedish",
    "Windows-1253",
    "Greek",
    "Windows-1254",
    "Turkic languages: Azeri (Latin), Turkish, Uzbek (Latin)",
    "Windows-1255",
    "Hebrew",
    "Windows-1256",
    "Arabic, Farsi, Urdu",
    "Windows-1257",
    "Baltic languages: Estonian, Latvian, Lithuanian",
    "Windows-1258",
    "Vietnamese",
    "Windows-54936",
    "China",
    "Windows-65001",
    "Unicode",
    "====== FONT COLOR ======",
    "black",
    "blue",
    "brown",
    "chartreuse",
    "coral",
    "forestgreen",
    "green",
    "coralyellow",
    "red",
    "====== FONT SIZE ======",
    "60%",
    "80%",
    "100%",
    "120%",
    "140%",
    "160%",
    "180%",
    "200%",
    "====== FIND WORD MENU ======",
    "yes",
    "no",
};

// Which section headings have been met; a flag stays set once set.
struct SectionFlags {
  bool code_page = false;
  bool font_color = false;
  bool font_size = false;
  bool find_word = false;

  // The match ignores case and may fall anywhere in the line, so "====== CODE PAGE ======" sets
  // code_page.
  void update(std::string_view line) {
    std::string lowered = lower(line);
    if (contains(lowered, "code page")) code_page = true;
    if (contains(lowered, "font color")) font_color = true;
    if (contains(lowered, "font size")) font_size = true;
    if (contains(lowered, "find word")) find_word = true;
  }
};

void write_parameter_file(RunContext& ctx) {
  TextWriter writer(ctx.fs, names::kParameterTable);
  for (std::string_view line : kParameterLines) writer.write_line(line);
  writer.close();
}

void print_row(Screen& screen, std::int64_t number, std::string_view text,
               std::string_view description) {
  screen.zone_item(integer_item(number));
  screen.zone_item(text);
  screen.zone_item(description);
  screen.line("   ");  // the mark: nothing is selected
}

}  // namespace

void set_display_parameters(RunContext& ctx) {
  // The writer is closed before this returns, so the reader below opens a finished file.
  write_parameter_file(ctx);

  // First pass: the line count, and how many code pages there are (two lines
  // each, counted until the colour section starts).
  TextReader reader(ctx.fs, names::kParameterTable);
  std::int64_t line_count = 0;
  std::int64_t code_page_entries = 0;
  SectionFlags flags;
  while (!reader.at_end()) {
    flags.update(reader.read_line());
    ++line_count;
    if (!flags.font_color) {
      code_page_entries = std::llround(static_cast<double>(line_count - 1) / 2.0);
    }
  }
  // The two lines of a code page share one row, so 45 lines with 11 code pages make 34 rows.
  const std::int64_t row_count = line_count - code_page_entries;

  reader.rewind();
  flags = SectionFlags{};
  Screen& screen = ctx.screen;
  screen.line();
  screen.line("====== OVERVIEW/SELECT PARAMETERS ======");
  screen.line();
  for (std::int64_t row = 1; row <= row_count; ++row) {
    std::string line = reader.read_line();
    flags.update(line);
    // The single blank stands in for a description and fills its zone, which puts the mark one
    // zone further on.
    print_row(screen, row, line, " ");
    if (flags.code_page) {
      for (std::int64_t entry = 0; entry < code_page_entries; ++entry) {
        std::string name = reader.read_line();
        std::string description = reader.read_line();
        // The pairs use up numbers of the outer loop too: the heading is row 1, the code pages are
        // rows 2 to 12, and the outer increment goes on with 13 for the colour heading.
        ++row;
        print_row(screen, row, name, description);
      }
      // Left set, the flag would make the next row read another 11 pairs out of the colours and
      // sizes.
      flags.code_page = false;
    }
  }
  reader.close();

  // These values do not depend on what was read back; "UTF-8" is not even a line of the table.
  ctx.code_page = "UTF-8";
  ctx.font_color = "red";
  ctx.font_size = "140%";
  ctx.find_word = true;
  screen.clear();
}

}  // namespace docbase
