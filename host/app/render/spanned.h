// The one picture of the whole layout, for desktops that keep a single
// picture for all monitors and span it over them: each monitor's page scaled
// into that monitor's place, the page's ground colour everywhere else.
#pragma once

#include <cstdint>
#include <string>

#include "core/layout.h"

namespace selvary {

// The ground the page draws around its paper (web/src/page/compose.js), so
// a gap between monitors of the layout looks like the page's own margin.
inline constexpr std::uint32_t kGroundRgb = 0x2a2522;
// As the page encodes its pictures.
inline constexpr int kSpannedJpegQuality = 90;

struct SpannedPicture {
  std::string jpeg;     // empty when it could not be made
  std::string failure;  // why not
};

// A monitor whose place has its page's size gets the page's pixels exactly
// (the listen code stays sharp); others get the page scaled to its place.
SpannedPicture composeSpanned(const Layout& layout, const PagePictures& pages);

}  // namespace selvary
