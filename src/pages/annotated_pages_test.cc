#include "pages/annotated_pages.h"

#include <gtest/gtest.h>

namespace docbase {
namespace {

TEST(BodyLine, Table) {
  struct Case {
    const char* line;
    bool body;
  };
  const Case cases[] = {
      {"<body>", true},
      {"<BODY bgcolor=white>", true},
      {"< body>", true},         // blanks between "<" and "body"
      {"<p>x</p><  body>", true},
      {"<body><br>", true},      // the "<" right before "body" decides
      {"</body>", false},
      {"<tbody>", false},
      {"<p>nobody here", false},  // "body" inside a word
      {"<b>body</b>", false},     // a later "<", not directly before "body"
      {"x< body><br>", false},
      {"text body <b>", false},   // no "<" before "body"
      {"body", false},
      {"<br>", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_body_line(c.line), c.body) << c.line;
}

}  // namespace
}  // namespace docbase
