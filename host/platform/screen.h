// The screen: the primary monitor's size and every monitor of the layout.
#pragma once

#include <functional>

#include "core/layout.h"

namespace selvary::desktop {

// The primary monitor's size in device pixels. `watchScreen` (UI thread, once)
// reads it and keeps it current; `screenSize` may then be called from any
// thread.
void watchScreen();
void screenSize(int& width, int& height);
// Every monitor, the primary one first (where none is marked primary, the
// first the desktop lists), the others by their place; with one monitor, that
// monitor's size is screenSize's. Names are the outputs' connectors. From any
// thread, after watchScreen.
Layout monitors();
// `changed` runs on the UI thread each time the monitors differ from the ones
// read before. Set it once, before or after watchScreen.
void onMonitorsChanged(std::function<void()> changed);

}  // namespace selvary::desktop
