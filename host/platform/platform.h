// Platform services the host core relies on; one implementation per platform
// lives beside this header (linux/).
#pragma once

#include <string>

namespace selvary {

// Makes the picture at the given full path the user's desktop wallpaper, filling
// the screen and kept for later sessions. Never reports a failure. Call it on
// the UI thread: GSettings' keyfile store is watched from there and has no lock
// of its own, so a write from another thread can leave the settings garbled.
void setWallpaper(const std::string& path);

}  // namespace selvary
