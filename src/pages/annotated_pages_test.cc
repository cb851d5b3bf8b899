#include "pages/annotated_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "run/strings.h"

namespace docbase {
namespace {

struct BodyCase {
  const char* line;
  bool body_line;
};

// Each line whole and in pieces of every size.
TEST(BodyLine, TheFirstBodyAfterALtOrAfterALtAndBlanksWithNoLtAfter) {
  const BodyCase cases[] = {
      {"<body>", true},
      {"<BODY bgcolor=white>", true},
      {"<br><BODY bgcolor=x>", true},
      {"< body>", true},          // blanks between "<" and "body"
      {"<   body>", true},
      {"<p>x</p><  body>", true},
      {"<body><br>", true},       // the "<" right before "body" decides
      {"<body> <p>", true},       // right after its "<": what follows does not matter
      {"<  body> <p>", false},    // a "<" after "body", blanks before it
      {"</body>", false},
      {"<tbody>", false},
      {"<p>nobody here", false},  // "body" inside a word
      {"somebody <body>", false},  // the first "body" decides
      {"<b>body</b>", false},     // a later "<", not directly before "body"
      {"x<b>body", false},        // ">" between
      {"x< body><br>", false},
      {"text body <b>", false},   // no "<" before "body"
      {"body <x>", false},
      {"body", false},
      {"<br>", false},
      {"<p> text", false},
      {"", false},
  };
  for (const BodyCase& c : cases) {
    const std::string lowered = lower(c.line);
    EXPECT_EQ(is_body_line(c.line), c.body_line) << c.line;
    for (std::size_t piece = 1; piece <= lowered.size(); ++piece) {
      BodyLineLook look;
      for (std::size_t from = 0; from < lowered.size(); from += piece) {
        look.look(std::string_view(lowered).substr(from, piece), static_cast<std::int64_t>(from) + 1);
      }
      EXPECT_EQ(look.body_line(), c.body_line) << c.line << " in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace docbase
