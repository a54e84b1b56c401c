/*
 * Sets the Cinnamon background by turning the path into a file URI and writing it with a fill mode
 * through writeKeys, whose error text becomes the failure reason.
 */
#include "gsettings_keys.h"
#include "setters.h"

namespace selvary::wallpaper {
namespace {

constexpr const char* kBackground = "org.cinnamon.desktop.background";
constexpr const char* kUri = "picture-uri";
constexpr const char* kOptions = "picture-options";
constexpr const char* kZoom = "zoom";
constexpr const char* kSpanned = "spanned";

WallpaperResult setWith(const std::string& path, const char* options) {
  std::string uri = fileUri(path);
  if (uri.empty()) return {false, "", "the picture's path cannot be made into a file URI"};
  // writeKeys sets keys in list order, so the mode is written before the picture changes.
  if (auto why = writeKeys(kBackground, {{kOptions, options}, {kUri, uri}})) return {false, "", *why};
  return {true, "", ""};
}

}  // namespace

WallpaperResult setCinnamon(const std::string& path) { return setWith(path, kZoom); }

WallpaperResult setCinnamonSpanned(const std::string& path) { return setWith(path, kSpanned); }

}  // namespace selvary::wallpaper
