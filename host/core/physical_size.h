// A monitor's physical size and the size of its pixels. Desktops pass on what
// the monitor itself reports, which is at times nothing, its aspect ratio in
// centimetres (16 x 9) or the size of a television it is not: a size is used
// only when it fits the pixels.
#pragma once

#include <cstddef>
#include <optional>

#include "core/layout.h"

namespace selvary {

struct PhysicalSize {
  double widthMm = 0;
  double heightMm = 0;
  bool operator==(const PhysicalSize&) const = default;
};

// The physical size of a screen of width x height pixels, its sides turned as
// the pixels are, when it is plausible: both sides positive, pixels about
// square, a diagonal a monitor can have. nullopt otherwise.
std::optional<PhysicalSize> plausibleSize(int width, int height, double widthMm, double heightMm);
std::optional<PhysicalSize> plausibleSize(const Monitor& monitor);

// The panel's size a monitor states in its EDID block (the block's first 128
// bytes: its header and checksum checked), in millimetres as the panel stands
// unturned: the preferred timing's image size, else the basic block's size in
// centimetres. nullopt for a damaged block or one that states no size (an
// aspect ratio alone); plausibleSize still judges what it gives.
std::optional<PhysicalSize> edidPanelSize(const unsigned char* block, std::size_t size);

// Millimetres a pixel of a screen of `width` pixels and this size.
inline double pixelPitchMm(const PhysicalSize& size, int width) { return size.widthMm / width; }

// The plausible physical size of the first monitor of width x height in the
// layout; nullopt when none has one.
std::optional<PhysicalSize> physicalSizeFor(const Layout& layout, int width, int height);

}  // namespace selvary
