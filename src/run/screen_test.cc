/*
 * Checks the print-zone padding of Screen against the exact bytes a fake console collects:
 * alignment within a line, an item that stops right before a zone start, and the line end that
 * replaces a zone too far right.
 */
#include "run/screen.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace docbase {
namespace {

TEST(PrintZones, ItemsLineUpEveryFourteenColumns) {
  testing::FakeConsole console;
  Screen screen(console);
  screen.zone_item(" 1");                       // blanks up to column 15
  // The cursor is then at 38 and the next zone at 43, hence five blanks.
  screen.zone_item("====== CODE PAGE ======");  // 23 bytes: columns 15 to 37
  screen.zone_item(" ");                        // column 43
  screen.text("   ");                           // from column 57
  screen.line();
  EXPECT_EQ(console.out, " 1" + std::string(12, ' ') + "====== CODE PAGE ======" +
                             std::string(5, ' ') + " " + std::string(13, ' ') + "   \n");
}

TEST(PrintZones, AnItemEndingJustBeforeAZoneIsFollowedByAWholeZone) {
  testing::FakeConsole console;
  Screen screen(console);
  // The cursor stands on 15, itself a zone start, so the next zone is 29.
  screen.zone_item(std::string(14, 'a'));
  EXPECT_EQ(console.out, std::string(14, 'a') + std::string(14, ' '));
}

TEST(PrintZones, ALineEndReplacesAZonePastTheLastOne) {
  testing::FakeConsole console;
  Screen screen(console);
  screen.zone_item(std::string(60, 'a'));  // the next zone would be column 71 > 66
  screen.text("b");
  EXPECT_EQ(console.out, std::string(60, 'a') + "\nb");
  // This empties only the collected output; the screen still counts the b, so a line end must come
  // before the next item.
  console.out.clear();
  screen.line();
  screen.zone_item(std::string(50, 'c'));  // next zone 57 fits
  EXPECT_EQ(console.out, "\n" + std::string(50, 'c') + std::string(6, ' '));
}

}  // namespace
}  // namespace docbase
