// Which reported physical sizes are taken, and which monitor's a page gets.
#include "core/physical_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace selvary {
namespace {

TEST(PhysicalSize, OnlyASizeThatFitsThePixelsIsTaken) {
  struct Case {
    const char* what;
    int width, height;
    double widthMm, heightMm;
    std::optional<PhysicalSize> taken;
  };
  // The sides must fit the pixels in shape and in scale. 294 x 220 mm fails on shape: 294 / 1920
  // is 0.153 mm per pixel across, but 220 / 1080 is 0.204 down. 160 x 90 mm has square pixels, yet
  // at 0.083 mm they are too small, and 2940 x 1650 gives 1.53 mm, too large. The unturned panel
  // is accepted with its sides swapped.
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
  // 294 / 1920 is 0.1531.
  EXPECT_NEAR(pixelPitchMm({294, 165}, 1920), 0.153, 0.001);
}

TEST(PhysicalSize, APageTakesTheFirstPlausibleSizeOfAMonitorOfItsPixels) {
  Monitor laptop{"eDP-1", 0, 0, 1920, 1080};
  laptop.widthMm = 294;
  laptop.heightMm = 165;
  // No physical size is set here. It comes first in the lists below with the same pixels as the
  // laptop, so the lookup has to pass over it.
  Monitor unknown{"HDMI-1", 1920, 0, 1920, 1080};
  Monitor large{"DP-1", 3840, 0, 2560, 1440};
  large.widthMm = 597;
  large.heightMm = 336;
  EXPECT_EQ(physicalSizeFor({unknown, laptop, large}, 1920, 1080), (PhysicalSize{294, 165}));
  EXPECT_EQ(physicalSizeFor({unknown, laptop, large}, 2560, 1440), (PhysicalSize{597, 336}));
  // The other monitor's size must not be borrowed, since its pixels differ.
  EXPECT_EQ(physicalSizeFor({unknown, large}, 1920, 1080), std::nullopt);
  EXPECT_EQ(physicalSizeFor({laptop}, 1366, 768), std::nullopt);
}

// A 128-byte EDID block with the parts the size is read from, its checksum
// made right.
std::vector<unsigned char> edid(int timingWidthMm, int timingHeightMm, int widthCm, int heightCm, bool timing = true) {
  std::vector<unsigned char> b(128, 0);
  const unsigned char header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(std::begin(header), std::end(header), b.begin());
  b[18] = 1;  // version 1.4
  b[19] = 4;
  b[21] = static_cast<unsigned char>(widthCm);
  b[22] = static_cast<unsigned char>(heightCm);
  // A nonzero pixel clock in the first two bytes is what marks a detailed timing.
  if (timing) {
    b[54] = 0x3A;  // 148.5 MHz
    b[55] = 0x3A;
    b[66] = timingWidthMm & 0xFF;
    b[67] = timingHeightMm & 0xFF;
    // Holds the upper four bits of both sides. For 597 x 336 mm the low bytes are 0x55 and 0x50
    // and this one is 0x21.
    b[68] = static_cast<unsigned char>(((timingWidthMm >> 8) << 4) | (timingHeightMm >> 8));
  }
  unsigned sum = 0;
  for (int i = 0; i < 127; ++i) sum += b[i];
  // Makes all 128 bytes add up to 0 modulo 256. The outer remainder turns 256 into 0 when the sum
  // is already a multiple.
  b[127] = static_cast<unsigned char>((256 - sum % 256) % 256);
  return b;
}

TEST(PhysicalSize, TheEdidBlockGivesThePanelsSize) {
  std::vector<unsigned char> laptop = edid(294, 165, 29, 17);
  std::vector<unsigned char> withExtension = laptop;
  withExtension.resize(256, 0x5A);
  std::vector<unsigned char> badSum = laptop;
  // Turns the width's low byte from 0x26 into 0x27 and leaves the checksum as it was, so the total
  // is off by one.
  badSum[66] ^= 1;
  std::vector<unsigned char> badHeader = laptop;
  badHeader[0] = 1;
  struct Case {
    const char* what;
    std::vector<unsigned char> block;
    std::optional<PhysicalSize> size;
  };
  // The timing's millimetres win over the centimetres: the laptop block also states 29 x 17 cm,
  // yet 294 x 165 is expected. The centimetres, times ten, count only when the timing is absent or
  // gives no size. A zero height beside a nonzero width states an aspect ratio, not a length.
  const Case cases[] = {
      {"a 13.3-inch laptop's timing", laptop, PhysicalSize{294, 165}},
      {"sides of more than 255 mm", edid(597, 336, 60, 34), PhysicalSize{597, 336}},
      {"with an extension block after it", withExtension, PhysicalSize{294, 165}},
      {"no timing: the centimetres", edid(0, 0, 53, 30, false), PhysicalSize{530, 300}},
      {"a timing without a size: the centimetres", edid(0, 0, 34, 19), PhysicalSize{340, 190}},
      {"an aspect ratio alone", edid(0, 0, 0x4F, 0), std::nullopt},
      {"nothing stated", edid(0, 0, 0, 0, false), std::nullopt},
      {"a wrong checksum", badSum, std::nullopt},
      {"not an EDID block", badHeader, std::nullopt},
      {"cut short", std::vector<unsigned char>(laptop.begin(), laptop.begin() + 100), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(edidPanelSize(c.block.data(), c.block.size()), c.size) << c.what;
  EXPECT_EQ(edidPanelSize(nullptr, 0), std::nullopt);
}

}  // namespace
}  // namespace selvary
