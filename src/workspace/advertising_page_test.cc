/*
 * Runs write_advertising_page on a fresh TestEnv and compares the one fixed page it leaves in the
 * working directory and in htm_in, then the closing link it makes from the info_address of the
 * context.
 */
#include <gtest/gtest.h>

#include "support/test_env.h"
#include "workspace/workspace.h"
#include "workspace/workspace_test_support.h"

namespace docbase {
namespace {

using testing::fixture;
using testing::TestEnv;

TEST(AdvertisingPageTest, WritesTheFixedPageAndReplacesASourcePageOfItsName) {
  TestEnv t;
  t.dir.write("htm_in/f_promote.htm", "a source page of an input named f_promote.txt");
  write_advertising_page(t.ctx);
  EXPECT_EQ(t.dir.read("f_promote.htm"), fixture("f_promote.htm"));
  EXPECT_EQ(t.dir.read("htm_in/f_promote.htm"), fixture("f_promote.htm"));
}

TEST(AdvertisingPageTest, LinksTheMakersAddressOfTheBuild) {
  TestEnv t;
  // No file is written into htm_in here, so the folder is made by itself, to stand before the page
  // goes into it.
  t.dir.make_dir("htm_in");
  t.ctx.info_address = "maker.example.net/info";
  write_advertising_page(t.ctx);
  EXPECT_NE(t.dir.read("f_promote.htm")
                .find("\r\n<br> <a href=\"http://maker.example.net/info\">"
                      "http://maker.example.net/info</a>\r\n</body>\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace docbase
