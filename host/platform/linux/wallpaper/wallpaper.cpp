// The setter for the session's desktop, chosen once per process.
#include <cstdlib>

#include "platform/wallpaper.h"
#include "setters.h"

namespace selvary {
namespace {

using wallpaper::Family;


Family family() {
  static const Family chosen = wallpaper::choose([](const char* name) { return std::getenv(name); }, wallpaper::busNameOwned);
  return chosen;
}

// The name a person knows the desktop by: ours for a known family, the
// session's own otherwise.
std::string desktopName(Family f) {
  if (f == Family::other) {
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    if (current && *current) return current;
  }
  return wallpaper::displayName(f);
}

}  // namespace

WallpaperSupport wallpaperSupport() {
  Family f = family();
  return {f != Family::other || wallpaper::gnomeKeysInstalled(), desktopName(f)};
}

bool wallpaperTakesSpanned() {
  // Xfce, KDE and sway take a picture per monitor, LXQt the first one's.
  Family f = family();
  return f != Family::xfce && f != Family::kde && f != Family::sway && f != Family::lxqt;
}

bool wallpaperNeedsUiThread() {
  // Only KDE's script, LXQt's command and sway's socket go without GSettings
  // or GDK.
  Family f = family();
  return f != Family::kde && f != Family::lxqt && f != Family::sway;
}

WallpaperResult setWallpaper(const std::string& path) {
  Family f = family();
  WallpaperResult r;
  switch (f) {
    case Family::gnome: r = wallpaper::setGnome(path); break;
    case Family::cinnamon: r = wallpaper::setCinnamon(path); break;
    case Family::mate: r = wallpaper::setMate(path); break;
    case Family::xfce: r = wallpaper::setXfce(path); break;
    case Family::kde: r = wallpaper::setKde(path); break;
    case Family::lxqt: r = wallpaper::setLxqt(path); break;
    case Family::sway: r = wallpaper::setSway(path); break;
    case Family::other:
      if (wallpaper::gnomeKeysInstalled()) {
        r = wallpaper::setGnome(path);
      } else {
        r = {false, "", "no wallpaper store of this desktop is known"};
      }
      break;
  }
  r.desktop = desktopName(f);
  return r;
}

WallpaperResult setWallpapers(const WallpaperSet& set) {
  if (set.monitors.empty()) return {false, desktopName(family()), "there is no picture to set"};
  if (set.monitors.size() == 1 && set.spanned.empty()) return setWallpaper(set.monitors[0].path);
  Family f = family();
  // Without a spanned picture the single-picture desktops zoom the first
  // monitor's over every monitor, as they always did.
  const std::string& first = set.monitors[0].path;
  const bool spanned = !set.spanned.empty();
  WallpaperResult r;
  switch (f) {
    case Family::gnome: r = spanned ? wallpaper::setGnomeSpanned(set.spanned) : wallpaper::setGnome(first); break;
    case Family::cinnamon:
      r = spanned ? wallpaper::setCinnamonSpanned(set.spanned) : wallpaper::setCinnamon(first);
      break;
    case Family::mate: r = spanned ? wallpaper::setMateSpanned(set.spanned) : wallpaper::setMate(first); break;
    case Family::xfce: r = wallpaper::setXfceMonitors(set.monitors); break;
    case Family::kde: r = wallpaper::setKdeMonitors(set.monitors); break;
    case Family::sway: r = wallpaper::setSwayOutputs(set.monitors); break;
    // pcmanfm-qt takes one picture from the command line, for every monitor.
    case Family::lxqt: r = wallpaper::setLxqt(set.monitors[0].path); break;
    case Family::other:
      if (wallpaper::gnomeKeysInstalled()) {
        r = spanned ? wallpaper::setGnomeSpanned(set.spanned) : wallpaper::setGnome(first);
      } else {
        r = {false, "", "no wallpaper store of this desktop is known"};
      }
      break;
  }
  r.desktop = desktopName(f);
  return r;
}

}  // namespace selvary
