// The window's large listen code: its least module on each kind of monitor,
// and the page's answer read into PNG bytes or none.
#include "app/ui/scan_code.h"

#include <gtest/gtest.h>

namespace selvary {
namespace {

Monitor monitor(int width, int height, int widthMm, int heightMm) {
  Monitor m{"", 0, 0, width, height};
  m.widthMm = widthMm;
  m.heightMm = heightMm;
  return m;
}

TEST(ScanCode, LeastModuleIsFourTenthsOfAMillimetreOrSixPixels) {
  struct Case {
    const char* what;
    Monitor monitor;
    int least;
  } cases[] = {
      {"13.3-inch 1920 x 1080 (0.153 mm)", monitor(1920, 1080, 294, 165), 3},
      {"15.6-inch 3840 x 2160 (0.090 mm)", monitor(3840, 2160, 344, 194), 5},
      {"24-inch 1920 x 1080 (0.277 mm)", monitor(1920, 1080, 531, 299), 2},
      {"a pitch of exactly 0.2 mm", monitor(2000, 1000, 400, 200), 2},
      {"a pitch just over 0.4 mm", monitor(1920, 1080, 800, 450), 1},
      {"size not known", monitor(1920, 1080, 0, 0), 6},
      {"the aspect ratio in centimetres", monitor(1920, 1080, 160, 90), 6},
      {"turned, its panel reported unturned", monitor(1080, 1920, 294, 165), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(leastModule(c.monitor), c.least) << c.what;
}

TEST(ScanCode, ThePagesAnswerIsAPngOrNone) {
  EXPECT_EQ(listenCodeScript("2026-12-16", 3, 370), R"(window.listenCode("2026-12-16",3,370))");
  // "\x89PNG\r\n\x1a\n" and one byte more.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "x";
  EXPECT_EQ(listenCodePng(R"({"count":65,"png":"data:image/png;base64,iVBORw0KGgp4"})"), png);
  EXPECT_EQ(listenCodePng(R"({"png":""})"), std::string());
  // No answer yet, or none to show.
  for (const char* json : {"", "null", R"({"png":"data:image/png;base64,/9j/4A=="})",
                           R"({"png":"data:image/png;base64,iVBO!"})", R"({"png":"iVBORw0KGgp4"})"}) {
    EXPECT_EQ(listenCodePng(json), std::nullopt) << json;
  }
}

}  // namespace
}  // namespace selvary
