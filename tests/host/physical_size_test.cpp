// Which reported physical sizes are taken, and which monitor's a page gets.
#include "core/physical_size.h"

#include <gtest/gtest.h>

namespace selvary {
namespace {

TEST(PhysicalSize, OnlyASizeThatFitsThePixelsIsTaken) {
  struct Case {
    const char* what;
    int width, height;
    double widthMm, heightMm;
    std::optional<PhysicalSize> taken;
  };
  const Case cases[] = {
      {"a 13.3-inch laptop", 1920, 1080, 294, 165, PhysicalSize{294, 165}},
      {"a 27-inch monitor", 2560, 1440, 597, 336, PhysicalSize{597, 336}},
      {"a portrait monitor reporting its panel unturned", 1080, 1920, 527, 296, PhysicalSize{296, 527}},
      {"a square panel", 1920, 1920, 400, 400, PhysicalSize{400, 400}},
      {"not known", 1920, 1080, 0, 0, std::nullopt},
      {"one side missing", 1920, 1080, 294, 0, std::nullopt},
      {"the aspect ratio in centimetres", 1920, 1080, 160, 90, std::nullopt},
      {"pixels far from square", 1920, 1080, 294, 220, std::nullopt},
      {"a 72-inch television", 1920, 1080, 1600, 900, PhysicalSize{1600, 900}},
      {"the aspect ratio in millimetres", 1920, 1080, 16, 9, std::nullopt},
      {"a size in tenths of millimetres", 1920, 1080, 2940, 1650, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plausibleSize(c.width, c.height, c.widthMm, c.heightMm), c.taken) << c.what;
  }
  EXPECT_NEAR(pixelPitchMm({294, 165}, 1920), 0.153, 0.001);
}

TEST(PhysicalSize, APageTakesTheFirstPlausibleSizeOfAMonitorOfItsPixels) {
  Monitor laptop{"eDP-1", 0, 0, 1920, 1080};
  laptop.widthMm = 294;
  laptop.heightMm = 165;
  Monitor unknown{"HDMI-1", 1920, 0, 1920, 1080};
  Monitor large{"DP-1", 3840, 0, 2560, 1440};
  large.widthMm = 597;
  large.heightMm = 336;
  EXPECT_EQ(physicalSizeFor({unknown, laptop, large}, 1920, 1080), (PhysicalSize{294, 165}));
  EXPECT_EQ(physicalSizeFor({unknown, laptop, large}, 2560, 1440), (PhysicalSize{597, 336}));
  EXPECT_EQ(physicalSizeFor({unknown, large}, 1920, 1080), std::nullopt);
  EXPECT_EQ(physicalSizeFor({laptop}, 1366, 768), std::nullopt);
}

}  // namespace
}  // namespace selvary
