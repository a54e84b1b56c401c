// Platform services the host core relies on; one implementation per platform
// lives beside this header (linux/).
#pragma once

#include <string>

namespace selvary {

// Makes the picture at the given full path the user's desktop wallpaper, filling
// the screen and kept for later sessions. Never reports a failure.
void setWallpaper(const std::string& path);

}  // namespace selvary
