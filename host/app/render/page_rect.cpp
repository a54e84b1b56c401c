#include "app/render/page_rect.h"

#include <algorithm>
#include <cmath>

namespace selvary {
namespace {

// These follow the page's composition of the wallpaper: the trim takes this
// share of the screen's shorter side, starts this far down a landscape
// screen, and has the proportions of A5 landscape paper. The density cap is
// the page canvas' pixel budget, which only screens beyond 5K reach.
constexpr double kTopShare = 0.174;
constexpr double kBottomShare = 0.234;
constexpr double kPageShare = 1 - kTopShare - kBottomShare;
constexpr double kTrimWidthMm = 210;
constexpr double kTrimHeightMm = 148;
constexpr double kBleedMm = 3;
constexpr double kPixelBudget = 16000000;
constexpr double kWideAspect = 16.0 / 9.0;

// Rounds halves up, as the page does.
int roundUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

PixelRect pageRectOf(int width, int height) {
  const int shorter = std::min(width, height);
  const double capPerMm =
      std::sqrt(kPixelBudget / ((kTrimWidthMm + 2 * kBleedMm) * (kTrimHeightMm + 2 * kBleedMm)));
  const double perMm = std::min(roundUp(shorter * kPageShare) / kTrimHeightMm, capPerMm);
  PixelRect r;
  r.w = roundUp(kTrimWidthMm * perMm);
  r.h = roundUp(kTrimHeightMm * perMm);
  r.x = roundUp((width - r.w) / 2.0);
  r.y = height > width ? roundUp((height - r.h) * kTopShare / (kTopShare + kBottomShare))
                       : roundUp(height * kTopShare);
  // A picture of another shape than the page expects still gives a rectangle inside it.
  r.x = std::clamp(r.x, 0, std::max(0, width - 1));
  r.y = std::clamp(r.y, 0, std::max(0, height - 1));
  r.w = std::clamp(r.w, 1, std::max(1, width - r.x));
  r.h = std::clamp(r.h, 1, std::max(1, height - r.y));
  return r;
}

PixelSize wallpaperSizeFor(int pageWidth) {
  const double trimHeight = pageWidth * kTrimHeightMm / kTrimWidthMm;
  PixelSize s;
  s.height = static_cast<int>(std::ceil(trimHeight / kPageShare));
  s.width = static_cast<int>(std::ceil(s.height * kWideAspect));
  return s;
}

}  // namespace selvary
