// The wallpaper setter as the refresh cycle calls it: from any thread.
#pragma once

#include <string>

namespace selvary {

// Sets the wallpaper on the UI thread and returns once it is set. GSettings
// watches its store from the UI thread's loop, and a write from another thread
// races that watch: GLib's keyfile store then wrote garbage or an empty file.
// Nothing on the UI thread may wait for a lock that the caller holds.
void setWallpaperFromAnyThread(const std::string& path);

}  // namespace selvary
