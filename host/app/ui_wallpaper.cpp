/*
 * Runs setWallpaper on the UI thread; `path` can be borrowed because the call waits.
 */
#include "app/ui_wallpaper.h"

#include "platform/linux/ui_thread.h"
#include "platform/platform.h"

namespace selvary {

void setWallpaperFromAnyThread(const std::string& path) {
  desktop::dispatchAndWait([&path] { setWallpaper(path); });
}

}  // namespace selvary
