#include <gtest/gtest.h>

#include <string>

#include "run/dialogue.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::exit_status_of;
using testing::TestEnv;

const std::string kEquals(36, '=');
const std::string kHyphens(28, '-');

TEST(StartScreens, TermsOfUseTextAndMenu) {
  TestEnv t(false);
  t.ctx.program_name = "www.example.com.exe";
  t.ctx.info_address = "www.info.example";
  t.console.keys = {"1"};
  show_terms_of_use(t.ctx);
  EXPECT_EQ(t.console.out,
            kEquals + "\n\n"
            "THE PROGRAM INDEXES A GROUP OF TXT FILES ON EACH WORD AND CREATES A DOCUMENT BASE\n"
            "\n"
            "Program name:www.example.com.exe\n"
            "Terms of use:\n"
            "\n\n\n\n\n\n\n\n"
            "Info: www.info.example\n"
            "\n" +
                kEquals +
                "\n"
                "Do you accept the terms of use?\n"
                "\n"
                "<1> yes, continue\n"
                "<2> no, end\n");
}

TEST(StartScreens, FontAdviceTextAndMenu) {
  TestEnv t(false);
  t.console.keys = {"1"};
  show_font_advice(t.ctx);
  EXPECT_EQ(t.console.out,
            "\n" + kHyphens +
                "\n"
                "FONT CONSOLAS OR LUCIDA CONSOLE MUST BE SELECTED IN THE PROGRAM EXECUTION "
                "WINDOW.\n"
                "Setting procedure (necessary for correct printing):\n"
                "- move the mouse to the center of the upper bold edge of the execution window;\n"
                "- right mouse click;\n"
                "- select Properties from the drop-down menu;\n"
                "- select the Font tab;\n"
                "- this tab includes the Consolas or Lucida Console font.\n"
                "\n"
                "In the Layout tab, select the size of the execution window.\n"
                "Selected settings work when the program is restarted.\n" +
                kHyphens +
                "\n"
                "\n"
                "<1> continue\n"
                "<2> end\n");
}

TEST(StartScreens, InstallationNotesTextAndMenu) {
  TestEnv t(false);
  t.console.keys = {"1"};
  show_installation_notes(t.ctx);
  EXPECT_EQ(t.console.out,
            "\n" + kHyphens +
                "\n"
                "THE PROGRAM MUST BE INSTALLED IN YOUR OWN DIRECTORY.\n"
                "During execution, the program creates and also deletes most *.txt and other "
                "files.\n"
                "\n"
                "The TXT files you want to index must be written in UTF-8 format and copied to "
                "the TXT_IN subfolder.\n"
                "The TXT file names must not contain spaces or special characters (ASCII "
                "only).\n" +
                kHyphens +
                "\n"
                "\n"
                "<1> continue\n"
                "<2> end\n");
}

TEST(StartScreens, EachScreenEndsOnTwoAndPassesOnMarker) {
  using ScreenFn = void (*)(RunContext&);
  for (ScreenFn show : {ScreenFn{show_terms_of_use}, ScreenFn{show_font_advice},
                        ScreenFn{show_installation_notes}}) {
    TestEnv unmarked(false);
    unmarked.console.keys = {"2"};
    EXPECT_EQ(exit_status_of([&] { show(unmarked.ctx); }), 0) << "\"2\" must end the run";
    TestEnv marked(true);
    show(marked.ctx);
    EXPECT_EQ(marked.console.polls, 0);
  }
}

}  // namespace
}  // namespace docbase
