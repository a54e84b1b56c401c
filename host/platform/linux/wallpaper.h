// Linux wallpaper setter: GSettings through GIO, for desktops that read the
// GNOME background schema.
#pragma once

#include "platform/platform.h"

namespace selvary::gnome {

inline constexpr const char* kBackgroundSchema = "org.gnome.desktop.background";
inline constexpr const char* kOptionsKey = "picture-options";
inline constexpr const char* kUriKey = "picture-uri";
// Read instead of picture-uri when the dark style is on (GNOME 42 and later).
inline constexpr const char* kDarkUriKey = "picture-uri-dark";
// Scale to cover the screen, keep proportions, no tiling.
inline constexpr const char* kFillOption = "zoom";

}  // namespace selvary::gnome
