#include <gtest/gtest.h>
#include <windows.h>

#include "platform/screen.h"
#include "support.h"

namespace selvary::desktop {
namespace {

// The harness starts Xvfb with one screen of this size.
constexpr const char* kScreenVariable = "SELVARY_TEST_SCREEN";

TEST(Screen, ThePrimaryScreenIsTheXServersScreenInDevicePixels) {
  std::string expected = test::variable(kScreenVariable);
  if (expected.empty()) GTEST_SKIP() << kScreenVariable << " names the X server's screen size";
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
