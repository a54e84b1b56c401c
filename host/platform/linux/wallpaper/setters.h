// One wallpaper setter per desktop family, all of one shape: given the full
// path of a picture, set it and say whether the desktop took it.
#pragma once

#include <functional>
#include <string>

#include "platform/wallpaper.h"

namespace selvary::wallpaper {

enum class Family { gnome, cinnamon, mate, xfce, kde, lxqt, sway, other };

// The desktop's name in messages to the user.
std::string displayName(Family family);

// The family of the session, from its environment (getenv) and, failing
// that, from which well-known names have an owner on the session bus.
Family choose(const std::function<const char*(const char*)>& getenv,
              const std::function<bool(const char*)>& busNameOwned);

// Every setter returns applied = false with a reason when the desktop did not
// take the picture; desktop is filled in by the caller.
WallpaperResult setGnome(const std::string& path);
WallpaperResult setCinnamon(const std::string& path);
WallpaperResult setMate(const std::string& path);
WallpaperResult setXfce(const std::string& path);
WallpaperResult setKde(const std::string& path);
WallpaperResult setLxqt(const std::string& path);
WallpaperResult setSway(const std::string& path);

// Several monitors (see setWallpapers). The GNOME family, Cinnamon and MATE
// show the spanned picture with their 'spanned' option.
WallpaperResult setGnomeSpanned(const std::string& path);
WallpaperResult setCinnamonSpanned(const std::string& path);
WallpaperResult setMateSpanned(const std::string& path);
WallpaperResult setXfceMonitors(const std::vector<MonitorPicture>& pictures);
WallpaperResult setKdeMonitors(const std::vector<MonitorPicture>& pictures);
WallpaperResult setSwayOutputs(const std::vector<MonitorPicture>& pictures);

// Whether a name has an owner on the session bus now.
bool busNameOwned(const char* name);

// Whether the GNOME background schema is installed: on a desktop we do not
// know, it is the only store worth writing.
bool gnomeKeysInstalled();

}  // namespace selvary::wallpaper

namespace selvary::wallpaper {

// Quoting, exposed for tests: a JavaScript string literal for plasmashell's
// script.
std::string jsString(const std::string& text);

}  // namespace selvary::wallpaper
