// GNOME and the desktops that read its background keys (Ubuntu, Budgie,
// Pantheon, Unity).
#include "gsettings_keys.h"
#include "setters.h"

namespace selvary::wallpaper {
namespace {

constexpr const char* kBackground = "org.gnome.desktop.background";
// Older GNOME and Budgie show this picture on the lock screen.
constexpr const char* kScreensaver = "org.gnome.desktop.screensaver";
constexpr const char* kUri = "picture-uri";
// Read instead of picture-uri when the dark style is on (GNOME 42 and later).
constexpr const char* kDarkUri = "picture-uri-dark";
constexpr const char* kOptions = "picture-options";
// Scale to cover the screen, keep proportions, no tiling.
constexpr const char* kZoom = "zoom";
// Stretched over the whole layout, each monitor showing its own part.
constexpr const char* kSpanned = "spanned";

WallpaperResult setWith(const std::string& path, const char* options) {
  std::string uri = fileUri(path);
  if (uri.empty()) return {false, "", "the picture's path cannot be made into a file URI"};
  // The fill mode first, so the desktop shows the new picture with it at once.
  if (auto why = writeKeys(kBackground, {{kOptions, options}, {kUri, uri}, {kDarkUri, uri}})) return {false, "", *why};
  // The lock screen is a bonus: the desktop already has the picture.
  writeKeys(kScreensaver, {{kOptions, options}, {kUri, uri}});
  return {true, "", ""};
}

}  // namespace

bool gnomeKeysInstalled() { return hasKey(kBackground, kUri); }

WallpaperResult setGnome(const std::string& path) { return setWith(path, kZoom); }

WallpaperResult setGnomeSpanned(const std::string& path) { return setWith(path, kSpanned); }

}  // namespace selvary::wallpaper
