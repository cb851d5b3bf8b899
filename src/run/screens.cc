// The three screens shown after the program identity: terms of use, console
// font advice and installation notes, each ending in a confirmation prompt.
#include "run/dialogue.h"
#include "run/prompts.h"

namespace docbase {

// Returning means that the run goes on: an answer of 2 ends it with status 0 inside the prompt, so
// no result is passed back. In a marked run the prompt asks for no key, but the text above it is
// printed all the same.
void show_terms_of_use(RunContext& ctx, const std::string& program_name) {
  Screen& screen = ctx.screen;
  // The screens test finds the start of these texts in its transcript by a rule of 36 equals signs
  // and compares all that follows byte for byte, empty lines included. A change of wording or
  // width here needs the same change there.
  screen.rule(36, '=');
  screen.line();
  screen.line("THE PROGRAM INDEXES A GROUP OF TXT FILES ON EACH WORD AND CREATES A DOCUMENT BASE");
  screen.line();
  screen.line("Program name:" + program_name);
  screen.line("Terms of use:");
  // The terms themselves are empty lines: the program carries no terms text.
  for (int i = 0; i < 8; ++i) screen.line();
  screen.line("Info: " + ctx.info_address);
  screen.line();
  screen.rule(36, '=');
  screen.line("Do you accept the terms of use?");
  screen.line();
  confirmation_prompt(ctx, "<1> yes, continue", "<2> no, end");
}

void show_font_advice(RunContext& ctx) {
  // A reference, so that the column count goes on in the one screen of the run.
  Screen& screen = ctx.screen;
  screen.line();
  screen.rule(28);
  screen.line("FONT CONSOLAS OR LUCIDA CONSOLE MUST BE SELECTED IN THE PROGRAM EXECUTION WINDOW.");
  screen.line("Setting procedure (necessary for correct printing):");
  screen.line("- move the mouse to the center of the upper bold edge of the execution window;");
  screen.line("- right mouse click;");
  screen.line("- select Properties from the drop-down menu;");
  screen.line("- select the Font tab;");
  screen.line("- this tab includes the Consolas or Lucida Console font.");
  screen.line();
  screen.line("In the Layout tab, select the size of the execution window.");
  screen.line("Selected settings work when the program is restarted.");
  screen.rule(28);
  screen.line();
  confirmation_prompt(ctx, "<1> continue", "<2> end");
}

void show_installation_notes(RunContext& ctx) {
  Screen& screen = ctx.screen;
  screen.line();
  screen.rule(28);
  screen.line("THE PROGRAM MUST BE INSTALLED IN YOUR OWN DIRECTORY.");
  screen.line("During execution, the program creates and also deletes most *.txt and other files.");
  screen.line();
  // The two literals join into one console line; the blank that ends the first keeps the folder
  // name apart from the next word.
  screen.line(
      "The TXT files you want to index must be written in UTF-8 format and copied to the TXT_IN "
      "subfolder.");
  screen.line("The TXT file names must not contain spaces or special characters (ASCII only).");
  screen.rule(28);
  screen.line();
  confirmation_prompt(ctx, "<1> continue", "<2> end");
}

}  // namespace docbase
