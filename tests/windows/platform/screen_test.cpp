#include <gtest/gtest.h>
#include <windows.h>

#include "platform/screen.h"
#include "support.h"

namespace selvary::desktop {
namespace {

TEST(Screen, ThePrimaryScreenIsTheXServersScreenInDevicePixels) {
  if (test::variable("DISPLAY").empty()) GTEST_SKIP() << "needs an X server (the harness runs Xvfb)";
  // The X server's own answer, "WIDTH HEIGHT".
  std::string geometry;
  ASSERT_EQ(test::runUnix({"/usr/bin/xdotool", "getdisplaygeometry"}, &geometry), 0);
  std::string expected = geometry.substr(0, geometry.find_first_of("\r\n"));
  expected[expected.find(' ')] = 'x';
  int width = 0, height = 0;
  watchScreen();
  screenSize(width, height);
  EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), expected);
  Layout layout = monitors();
  ASSERT_EQ(layout.size(), 1u);
  EXPECT_EQ(layout[0].width, width);
  EXPECT_EQ(layout[0].height, height);
  EXPECT_EQ(layout[0].scale, 1);
}

}  // namespace
}  // namespace selvary::desktop
