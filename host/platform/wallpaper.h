// Platform services the host core relies on; one implementation per platform
// lives beside this header (linux/).
#pragma once

#include <string>
#include <vector>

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
// Whether the session's desktop shows one picture of the whole layout on
// several monitors (the GNOME family, Cinnamon, MATE): only then is that
// picture worth making.
bool wallpaperTakesSpanned();

// Several monitors: each monitor's own picture, named by the monitor's
// connector and found by its place in the layout (the layout's units), and
// the one picture of the whole layout for desktops that keep a single
// picture for every monitor. Each desktop takes what it can: sway a picture
// per output, Xfce per monitor's backdrop, KDE per desktop's screen, the
// GNOME family and Cinnamon and MATE the spanned picture, LXQt the first
// monitor's. With one monitor and no spanned picture it is setWallpaper.
// Threads as for setWallpaper.
struct MonitorPicture {
  std::string monitor;
  int x = 0;
  int y = 0;
  std::string path;
};
struct WallpaperSet {
  std::vector<MonitorPicture> monitors;  // the first is the primary monitor's
  std::string spanned;
};
WallpaperResult setWallpapers(const WallpaperSet& set);

// The desktop this session runs, and whether its wallpaper can be set at all.
struct WallpaperSupport {
  bool supported = false;
  std::string desktop;
};
WallpaperSupport wallpaperSupport();

}  // namespace selvary
