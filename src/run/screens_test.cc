#include <gtest/gtest.h>

#include <string>

#include "run/dialogue.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::exit_status_of;
using testing::TestEnv;

// The three start screens, shown one after another, are the part of the
// golden console transcript from the terms of use to the tool checks; the
// program name and the maker's address on the terms are the run's own.
TEST(StartScreens, ShowTheTranscriptsTextsAndMenus) {
  TestEnv t(false);
  t.console.keys = {"1", "1", "1"};  // each screen goes on at "1"
  t.ctx.info_address = "www.info.example";
  show_terms_of_use(t.ctx, "www.other.example.exe");
  show_font_advice(t.ctx);
  show_installation_notes(t.ctx);

  std::string expected = testing::source_file(testing::kConsoleTranscript);
  const std::size_t from = expected.find(std::string(36, '=') + "\n");
  const std::size_t to = expected.find(std::string(27, '-') + "\nChecking");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  expected = expected.substr(from, to - from);
  for (const auto& [transcript, own] :
       {std::pair<std::string, std::string>{"\nProgram name:www.example.com.exe\n",
                                            "\nProgram name:www.other.example.exe\n"},
        {"\nInfo: www.example.org\n", "\nInfo: www.info.example\n"}}) {
    const std::size_t at = expected.find(transcript);
    ASSERT_NE(at, std::string::npos) << transcript;
    expected.replace(at, transcript.size(), own);
  }
  EXPECT_EQ(t.console.out, expected);
  EXPECT_EQ(t.console.polls, 3);
}

TEST(StartScreens, EachScreenEndsOnTwoAndPassesOnMarker) {
  using ScreenFn = void (*)(RunContext&);
  const ScreenFn terms = [](RunContext& ctx) { show_terms_of_use(ctx, "www.example.com.exe"); };
  for (ScreenFn show : {terms, ScreenFn{show_font_advice}, ScreenFn{show_installation_notes}}) {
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
