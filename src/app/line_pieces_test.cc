// The whole run with the lines of its pages handled in pieces of a few
// bytes, and kept between their two passes only when a few bytes long:
// every stage that reads a line (the source pages, the page list, the word
// scan, the annotation, the search lines) gives the document base that
// whole lines give.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/run_sequence.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TestEnv;

// Texts with what the stages look at in a line: trailing and leading
// blanks, tags across lines, script and style blocks, link numbers, tables,
// <pre>, the body tags, quotes, control bytes, words around the longest
// kept, page names and ids in words, and a line of many words.
void add_inputs(const testing::TempDir& dir) {
  dir.write("www.example.com.exe", "program");
  std::string a =
      "Plain words on a line      \r\n"
      "   indented line with <b>bold</b> and \"quoted\" wo\"rds\r\n"
      "<script>\r\nvar hidden = 1;\r\n</script> after script\r\n"
      "<STYLE>\r\np { color: red }\r\n</style>\r\n"
      "<p style=\"x\"><style> styled text\r\n"
      "<a href=\"#2001\">far link</a> rest\r\n"
      "<a href=\"x.htm\">near link</a> after\r\n"
      "before <a href=\"#0000000000000000000000000000002000.5\">number</a>\r\n"
      "look_at: <a href=\"y.htm\">z</a>\r\n"
      "<TABLE border=1>\r\n<tr><td>cell text</td></tr>\r\n</table>\r\n"
      "a tag that opens <span\r\nclass=x>and closes here\r\n"
      "<pre>kept as text</pre>\r\n   </pre>   \r\n"
      "tabs\tand\x01" "controls \x0f here\r\n"
      "text <body> with < body and </BODY> inside\r\n";
  a += std::string(4095, 'k') + " " + std::string(4097, 'l') + " \"" + std::string(4096, 'q') +
       "\" end\r\n";
  dir.write("txt_in/a.txt", a);
  std::string b = "many words:";
  for (int i = 0; i < 300; ++i) b += " word" + std::to_string(i % 37);
  b += "                                         \r\n" + std::string(2000, ' ') + "x\r\n";
  dir.write("txt_in/b b.txt", b);
  dir.write("txt_in/c.txt",
            "apage_1 apage_1 page_02.htm id00000000 id000000001 text\r\n"
            "<body>\r\n more apage_1 text </body>\r\n"
            "</BODY> <i> </i>\r\n");
}

std::map<std::string, std::string> published(const TestEnv& t) {
  std::map<std::string, std::string> files;
  for (const auto& name : t.dir.names("htm_out")) files[name] = t.dir.read("htm_out/" + name);
  return files;
}

// The console with the run's own directory named alike.
std::string console_text(const TestEnv& t, std::string text) {
  for (std::size_t at = text.find(t.dir.path()); at != std::string::npos;
       at = text.find(t.dir.path(), at)) {
    text.replace(at, t.dir.path().size(), "<dir>");
  }
  return text;
}

void run_once(TestEnv& t, const BuildSettings& settings) {
  add_inputs(t.dir);
  t.console.lines = {"www.dest.example"};
  t.console.keys = {"x"};
  ASSERT_EQ(run_program(t.env, settings, "./www.example.com.exe"), 0) << t.console.out;
}

TEST(LinePieces, AnyPieceSizeGivesTheSameDocumentBase) {
  TestEnv whole;
  run_once(whole, testing::test_build_settings());
  const auto expected = published(whole);
  ASSERT_GE(expected.size(), 8u);

  struct Sizes {
    std::size_t piece, kept, budget;
  };
  for (const Sizes sizes : {Sizes{1, 1, 0}, Sizes{3, 5, 0}, Sizes{7, 64, 0}, Sizes{5, 4200, 1024}}) {
    SCOPED_TRACE(::testing::Message() << "pieces of " << sizes.piece << ", lines kept up to "
                                      << sizes.kept << " bytes");
    BuildSettings settings = testing::test_build_settings();
    settings.line_piece = sizes.piece;
    settings.kept_line = sizes.kept;
    if (sizes.budget > 0) settings.memory_budget = sizes.budget;
    TestEnv t;
    run_once(t, settings);
    EXPECT_EQ(console_text(t, t.console.out), console_text(whole, whole.console.out));
    EXPECT_EQ(console_text(t, t.console.err), console_text(whole, whole.console.err));
    const auto files = published(t);
    ASSERT_EQ(files.size(), expected.size());
    for (const auto& [name, contents] : expected) {
      EXPECT_TRUE(files.at(name) == contents) << name << " differs";
    }
    EXPECT_EQ(t.dir.names(), whole.dir.names());
  }
}

}  // namespace
}  // namespace docbase
