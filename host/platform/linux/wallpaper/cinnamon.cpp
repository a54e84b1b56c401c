#include "gsettings_keys.h"
#include "setters.h"

namespace selvary::wallpaper {
namespace {

constexpr const char* kBackground = "org.cinnamon.desktop.background";
constexpr const char* kUri = "picture-uri";
constexpr const char* kOptions = "picture-options";
constexpr const char* kZoom = "zoom";

}  // namespace

WallpaperResult setCinnamon(const std::string& path) {
  std::string uri = fileUri(path);
  if (uri.empty()) return {false, "", "the picture's path cannot be made into a file URI"};
  if (auto why = writeKeys(kBackground, {{kOptions, kZoom}, {kUri, uri}})) return {false, "", *why};
  return {true, "", ""};
}

}  // namespace selvary::wallpaper
