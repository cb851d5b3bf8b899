#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "run/dialogue.h"
#include "support/test_env.h"

namespace docbase {
namespace {

using testing::exit_status_of;
using testing::TestEnv;

struct IdentityCase {
  std::string module_name;
  std::string program_name;
  std::string target_site;  // empty: the renaming screen
};

class IdentityDerivation : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(IdentityDerivation, ProgramNameAndTargetSite) {
  const IdentityCase& c = GetParam();
  std::string program_name = derive_program_name(c.module_name);
  EXPECT_EQ(program_name, c.program_name);
  EXPECT_EQ(derive_target_site(program_name), c.target_site);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IdentityDerivation,
    ::testing::Values(
        IdentityCase{"www.example.com.cpp", "www.example.com.exe", "www.example.com"},
        // Capitals stay in the name, the target is in small letters.
        IdentityCase{"WWW.Example.COM.cpp", "WWW.Example.COM.exe", "www.example.com"},
        // Only ASCII letters are lowered; UTF-8 bytes pass unchanged.
        IdentityCase{"www.\xC3\x84X.cpp", "www.\xC3\x84X.exe", "www.\xC3\x84x"},
        // "www." anywhere counts; everything up to its last occurrence goes.
        IdentityCase{"my.www.site.org.cpp", "my.www.site.org.exe", "www.site.org"},
        IdentityCase{"www.www.site.cpp", "www.www.site.exe", "www.site"},
        IdentityCase{"www.a.www.b.cpp", "www.a.www.b.exe", "www.b"},
        // "www." is tested before "http.".
        IdentityCase{"http.www.site.cpp", "http.www.site.exe", "www.site"},
        IdentityCase{"http.site.org.cpp", "http.site.org.exe", "http://site.org"},
        IdentityCase{"x.http.y.https.z.cpp", "x.http.y.https.z.exe", "http://y.https.z"},
        // "https." does not hold "http.".
        IdentityCase{"https.site.org.cpp", "https.site.org.exe", "https://site.org"},
        IdentityCase{"HTTPS.Site.cpp", "HTTPS.Site.exe", "https://site"},
        // Only the ".exe" is cut: a site ending in the prefix leaves it empty.
        IdentityCase{"site.www..cpp", "site.www..exe", "www."},
        // The extension is replaced whatever it is; the dot stays.
        IdentityCase{"www.site.txt", "www.site.exe", "www.site"},
        // The trimmed length decides the cut, made on the untrimmed name.
        IdentityCase{"  www.site.cpp", "  www.site.exe", "www.si"},
        // No prefix at all: renaming screen.
        IdentityCase{"example.com.cpp", "example.com.exe", ""},
        IdentityCase{"wwwsite.cpp", "wwwsite.exe", ""},
        IdentityCase{"www.cpp", "www.exe", ""},
        IdentityCase{"cpp", "exe", ""},
        IdentityCase{"", "exe", ""}));

TEST(ProgramIdentity, PrintsModuleNamePathAndTarget) {
  TestEnv t;
  t.ctx.builtin_module_name = "www.Example.COM.cpp";
  t.ctx.invoked_path = "./www.Example.COM.exe";
  const RunIdentity identity = show_program_identity(t.ctx);
  EXPECT_EQ(t.console.out,
            "www.Example.COM.cpp\n\n./www.Example.COM.exe\nwww.example.com\n\n");
  EXPECT_EQ(identity.program_name, "www.Example.COM.exe");
  EXPECT_EQ(identity.target_site, "www.example.com");
  EXPECT_EQ(identity.destination_address, "");
  EXPECT_EQ(t.console.polls, 0);
}

constexpr const char* kRenamingScreen =
    "\n"
    "----------------------------\n"
    "The program creates Google search queries that point to (your) website, which is "
    "summarized in the program name.\n"
    "Therefore, you must rename the program according to the name of (your) website, but the "
    "condition is that the\n"
    "new program name begins with www...(like www.example.com.exe), http...(like "
    "http.example.com.exe, or https...(like https.example.com.exe)\n"
    "BE CAREFUL AND COPY AND RENAME THE PROGRAM ACCORDING TO THE INSTRUCTIONS!\n"
    "----------------------------\n"
    "\n"
    "<1> = continue and end\n";

TEST(ProgramIdentity, NameWithoutSiteStopsAtRenamingScreenUntilKeyOne) {
  TestEnv t;  // the marker does not answer a stop prompt
  t.ctx.builtin_module_name = "example.com.cpp";
  t.ctx.invoked_path = "/opt/example.com.exe";
  t.console.terminal = true;
  t.console.keys = {"2", "x", "\x1b[A", "1", "1"};
  std::optional<RunIdentity> identity;
  EXPECT_EQ(exit_status_of([&] { identity = show_program_identity(t.ctx); }), 1);
  EXPECT_EQ(t.console.out,
            std::string("example.com.cpp\n\n/opt/example.com.exe\n") + kRenamingScreen);
  EXPECT_EQ(t.console.polls, 4);
  EXPECT_EQ(t.console.keys.size(), 1u);
  EXPECT_FALSE(identity.has_value());  // the stop settles no identity
}

TEST(ProgramIdentity, RenamingScreenEndsWhenInputEnds) {
  TestEnv t;
  t.ctx.builtin_module_name = "site.cpp";
  t.console.keys = {"2"};
  EXPECT_EQ(exit_status_of([&] { show_program_identity(t.ctx); }), 1);
  EXPECT_TRUE(t.console.out.ends_with(kRenamingScreen));
}

TEST(ProgramIdentity, InvokedPathPrintedAgainAsItCame) {
  TestEnv t;
  t.ctx.invoked_path = "dir with blanks/www.x.exe";
  print_invoked_path(t.ctx);
  EXPECT_EQ(t.console.out, "dir with blanks/www.x.exe\n");
}

}  // namespace
}  // namespace docbase
