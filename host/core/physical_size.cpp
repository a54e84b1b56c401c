#include "core/physical_size.h"

#include <algorithm>
#include <cmath>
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
