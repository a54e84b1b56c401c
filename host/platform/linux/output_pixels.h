// The real pixels of Wayland outputs. GTK 3 gives a monitor's size in logical
// pixels and only an integer scale, so under fractional scaling (1.5: a
// 1280 x 720 mode shows 853 x 480 logical pixels, scale 2) the product is
// neither the logical nor the real size. The output's current mode is; and
// only the output itself tells its connector's name.
#pragma once

#include <gdk/gdk.h>

#include <string>
#include <vector>

namespace selvary::desktop {

struct OutputPixels {
  std::string name;  // the connector ("DP-1"); empty before wl_output 4
  // The output's place in the compositor's space, from xdg-output where the
  // compositor has it (wl_output's own is 0,0 on wlroots).
  int x = 0;
  int y = 0;
  bool placed = false;  // x and y came from xdg-output
  int logicalWidth = 0;  // xdg-output's size in the compositor's space; 0 unknown
  int logicalHeight = 0;
  int width = 0;     // the current mode, turned as the output is turned
  int height = 0;
  int quarterTurns = 0;
};

// Every output with a current mode; empty when the display is not Wayland.
// One pair of round trips on a queue of its own, so GDK's events are neither
// taken nor dispatched here.
std::vector<OutputPixels> waylandOutputs(GdkDisplay* display);

// The output of GDK's index-th monitor (of `count`), from `outputs`; nullptr
// when none matches.
const OutputPixels* outputOf(const std::vector<OutputPixels>& outputs, GdkMonitor* monitor, int index, int count);

}  // namespace selvary::desktop
