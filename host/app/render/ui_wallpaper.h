// The wallpaper setter as the refresh cycle calls it (from any thread), and
// what the user is told when the desktop does not take the picture.
#pragma once

#include <string>

#include "platform/wallpaper.h"

namespace selvary {

// Sets the wallpaper and returns once it is set: on the UI thread for the
// desktops whose setter needs it (GSettings watches its store from the UI
// thread's loop, and a write from another thread races that watch: GLib's
// keyfile store then wrote garbage or an empty file), on the caller's thread
// for the others, so a wait for the desktop's shell does not hold the UI.
// Nothing on the UI thread may wait for a lock that the caller holds.
WallpaperResult setWallpaperFromAnyThread(const std::string& path);
// The same for the pictures of several monitors.
WallpaperResult setWallpapersFromAnyThread(const WallpaperSet& set);

// Why the desktop did not take a picture, naming the desktop:
// "KDE Plasma (plasmashell has no desktop to set)".
std::string notAppliedReason(const WallpaperResult& result);

// A desktop notification, at most once per run, with the reason above and
// where the picture is. From any thread.
void tellNotApplied(const std::string& path, const std::string& reason);

// At start: when the session's desktop has no wallpaper store we know, the
// same notice, naming the folder where the pictures will be.
void tellIfUnsupported(const std::string& folder);

}  // namespace selvary
