// The refresh cycle's view of several monitors: the layout from the screen
// watch, the spanned picture, the setter for a set of pictures, and a check
// as soon as the monitors change.
#pragma once

#include <memory>

#include "core/refresh.h"

namespace selvary {

// Fills ops.monitors, ops.compose and ops.setWallpapers.
void useMonitors(CycleOps& ops);

// A changed layout (a monitor plugged in, unplugged, moved or turned) asks
// the cycle for a check at once, on a thread of its own, instead of at the
// next minute.
void checkWhenMonitorsChange(const std::shared_ptr<Cycle>& cycle);

}  // namespace selvary
