#include "core/physical_size.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace selvary {
namespace {

// Square pixels: the two sides' pitches differ by at most this share.
constexpr double kPitchTolerance = 0.1;
// From a small tablet's to a large television's diagonal. A 1920 x 1080
// panel said to be 16 x 9 cm (its aspect ratio) is 7.2 inches.
constexpr double kMinDiagonalMm = 9 * 25.4;
constexpr double kMaxDiagonalMm = 110 * 25.4;

}  // namespace

std::optional<PhysicalSize> edidPanelSize(const unsigned char* block, std::size_t size) {
  constexpr std::size_t kBlock = 128;
  constexpr unsigned char kHeader[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  if (!block || size < kBlock || !std::equal(std::begin(kHeader), std::end(kHeader), block)) return std::nullopt;
  unsigned sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) sum += block[i];
  if (sum % 256 != 0) return std::nullopt;
  // The first descriptor is the preferred timing when its pixel clock is set;
  // its image size is in whole millimetres, 12 bits a side.
  const unsigned char* timing = block + 54;
  if (timing[0] || timing[1]) {
    int widthMm = timing[12] | ((timing[14] & 0xF0) << 4);
    int heightMm = timing[13] | ((timing[14] & 0x0F) << 8);
    if (widthMm > 0 && heightMm > 0) return PhysicalSize{double(widthMm), double(heightMm)};
  }
  // Centimetres; one of them 0 makes the other an aspect ratio.
  if (block[21] && block[22]) return PhysicalSize{block[21] * 10.0, block[22] * 10.0};
  return std::nullopt;
}

std::optional<PhysicalSize> plausibleSize(int width, int height, double widthMm, double heightMm) {
  if (width <= 0 || height <= 0 || !(widthMm > 0) || !(heightMm > 0)) return std::nullopt;
  // The size may be the panel's unturned while the pixels are turned.
  if ((width > height) != (widthMm > heightMm) && width != height) std::swap(widthMm, heightMm);
  double across = widthMm / width;
  double down = heightMm / height;
  if (std::abs(across - down) > kPitchTolerance * std::max(across, down)) return std::nullopt;
  double diagonal = std::hypot(widthMm, heightMm);
  if (diagonal < kMinDiagonalMm || diagonal > kMaxDiagonalMm) return std::nullopt;
  return PhysicalSize{widthMm, heightMm};
}

std::optional<PhysicalSize> plausibleSize(const Monitor& monitor) {
  return plausibleSize(monitor.width, monitor.height, monitor.widthMm, monitor.heightMm);
}

std::optional<PhysicalSize> physicalSizeFor(const Layout& layout, int width, int height) {
  for (const Monitor& m : layout) {
    if (m.width != width || m.height != height) continue;
    if (auto size = plausibleSize(m)) return size;
  }
  return std::nullopt;
}

}  // namespace selvary
