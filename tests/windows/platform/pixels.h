// The tests' own reader of pictures (JPEG, PNG) through Windows' imaging
// component: what a picture holds, independent of the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selvary::test {

struct Pixels {
  unsigned width = 0, height = 0;
  std::vector<std::uint32_t> bgrx;
  // 0xRRGGBB
  std::uint32_t at(int x, int y) const { return bgrx[std::size_t(y) * width + x] & 0xFFFFFF; }
};

// Empty when the bytes are no picture Windows can read.
Pixels decodePicture(const std::string& bytes);

// Whether two colours are within `slack` in each channel.
bool colourNear(std::uint32_t a, std::uint32_t b, int slack);

}  // namespace selvary::test
