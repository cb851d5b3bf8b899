#include <gtest/gtest.h>

#include <string>

#include "run/dialogue.h"
#include "run/records.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TestEnv;

struct FieldCase {
  std::string typed;
  std::string field;
};

class FirstField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FirstField, CutByTheRecordFieldRules) {
  EXPECT_EQ(first_field(GetParam().typed), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstField,
    ::testing::Values(
        FieldCase{"www.a.org", "www.a.org"},
        FieldCase{"", ""},
        FieldCase{"   ", ""},
        // Blanks and tabs before the field are dropped, those after it kept.
        FieldCase{" \t www.a.org", "www.a.org"},
        FieldCase{"www.a.org  ", "www.a.org  "},
        FieldCase{"www.a b.org", "www.a b.org"},
        // A comma ends a plain field; the rest of the line is ignored.
        FieldCase{"www.a.org,www.b.org", "www.a.org"},
        FieldCase{",www.b.org", ""},
        // A quoted field runs to the next quote, commas included.
        FieldCase{"\"www.a.org, b\",c", "www.a.org, b"},
        FieldCase{"  \"quoted\" rest", "quoted"},
        FieldCase{"\"unclosed, field", "unclosed, field"},
        FieldCase{"\"\"", ""},
        // A quote after the first byte is an ordinary byte.
        FieldCase{"a\"b\"c", "a\"b\"c"},
        // Nothing is added, removed or lowered.
        FieldCase{"HTTP://WWW.A.ORG/x?y=1", "HTTP://WWW.A.ORG/x?y=1"},
        FieldCase{"www.\xC3\xA4\xC3\xB6.org", "www.\xC3\xA4\xC3\xB6.org"},
        // At most 4096 bytes: shorter fields and fields of exactly 4096
        // bytes whole, with whatever ends them; longer ones cut.
        FieldCase{std::string(5000, 'x'), std::string(4096, 'x')},
        FieldCase{std::string(4095, 'x'), std::string(4095, 'x')},
        FieldCase{std::string(4096, 'x'), std::string(4096, 'x')},
        FieldCase{std::string(4097, 'x'), std::string(4096, 'x')},
        FieldCase{std::string(4096, 'z') + ",next", std::string(4096, 'z')},
        FieldCase{std::string(4097, 'z') + ",next", std::string(4096, 'z')},
        FieldCase{"\"" + std::string(4095, 'y') + "\",next", std::string(4095, 'y')},
        FieldCase{"\"" + std::string(4096, 'y') + "\",next", std::string(4096, 'y')},
        FieldCase{"\"" + std::string(4097, 'y') + "\"", std::string(4096, 'y')},
        FieldCase{"\"" + std::string(4096, 'y'), std::string(4096, 'y')}));

const std::string kPrompt = "\n" + std::string(23, '-') +
                            "\n\n"
                            "The program enables targeted search.\n"
                            "Google search phrases will be targeted to a specific web address.\n"
                            "If the destination web address is not specified, Google search will "
                            "run all over the web.\n"
                            "\n"
                            "web address for destination search (example: www.example.org) = ? ";

TEST(DestinationPrompt, KeepsTheFirstFieldOfTheTypedLine) {
  TestEnv t;
  t.console.lines = {"  www.Target.org, www.other.org", "unread"};
  ask_destination_address(t.ctx);
  EXPECT_EQ(t.ctx.destination_address, "www.Target.org");
  // The line end after the typed line is the console's.
  EXPECT_EQ(t.console.out, kPrompt);
  EXPECT_EQ(t.console.lines.size(), 1u);
}

TEST(DestinationPrompt, EmptyLineAndEndOfInputGiveNoAddress) {
  TestEnv empty_line;
  empty_line.console.lines = {""};
  ask_destination_address(empty_line.ctx);
  EXPECT_EQ(empty_line.ctx.destination_address, "");

  TestEnv ended;
  ended.ctx.destination_address = "stale";
  ask_destination_address(ended.ctx);
  EXPECT_EQ(ended.ctx.destination_address, "");
  EXPECT_EQ(ended.console.out, kPrompt);
}

TEST(DestinationPrompt, TakesNoKeyAndIgnoresTheMarker) {
  TestEnv t(true);
  t.console.keys = {"1"};
  t.console.lines = {"www.a.org"};
  ask_destination_address(t.ctx);
  EXPECT_EQ(t.console.polls, 0);
  EXPECT_EQ(t.console.keys.size(), 1u);
}

}  // namespace
}  // namespace docbase
