// Platform services the host core relies on; one implementation per platform
// lives beside this header (linux/).
#pragma once

#include <string>

namespace selvary {

// What became of a wallpaper: whether the desktop took the picture (from its
// own answer or a read-back), the desktop's name as a person knows it, and
// why not when it did not.
struct WallpaperResult {
  bool applied = false;
  std::string desktop;
  std::string reason;
};

// Makes the picture at the given full path the user's desktop wallpaper (and
// the lock screen's where the desktop keeps its own), filling the screen and
// kept for later sessions. Call it on the UI thread when
// wallpaperNeedsUiThread() says so: GSettings' keyfile store is watched from
// there and has no lock of its own, so a write from another thread can leave
// the settings garbled, and GDK (asked for the monitors) lives there.
// Otherwise call it from any thread: it may wait a while at login for the
// desktop's shell to come up, which the UI thread should not.
WallpaperResult setWallpaper(const std::string& path);
bool wallpaperNeedsUiThread();

// The desktop this session runs, and whether its wallpaper can be set at all.
struct WallpaperSupport {
  bool supported = false;
  std::string desktop;
};
WallpaperSupport wallpaperSupport();

}  // namespace selvary
