// The real pixel size of a Wayland output. GTK 3 gives a monitor's size in
// logical pixels and only an integer scale, so under fractional scaling
// (1.5: a 1280 x 720 mode shows 853 x 480 logical pixels, scale 2) the product
// is neither the logical nor the real size. The output's current mode is.
#pragma once

#include <gdk/gdk.h>

namespace selvary::desktop {

// The current mode of the output at the monitor's position, turned as the
// output is turned, in device pixels. False when the display is not Wayland
// or no output answers.
bool outputPixels(GdkDisplay* display, GdkMonitor* monitor, int& width, int& height);

}  // namespace selvary::desktop
