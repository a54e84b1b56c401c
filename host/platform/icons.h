// The program's icon where the desktop's tray and entries look for it.
#pragma once

#include <string>

namespace selvary::desktop {

// Puts the icon, compiled into the program, where the tray and the autostart
// and menu entries find it (writing files only when missing or changed), and
// returns that place for Tray::create and registerAutostart; empty when the
// platform needs no files for it. Failures are ignored.
std::string placeIcons(const std::string& dataFolder);

}  // namespace selvary::desktop
