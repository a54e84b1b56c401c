#include <gio/gio.h>

#include "gsettings_keys.h"
#include "setters.h"

namespace selvary::wallpaper {
namespace {

constexpr const char* kBackground = "org.mate.background";
// A plain path, not a URI.
constexpr const char* kFilename = "picture-filename";
constexpr const char* kOptions = "picture-options";
constexpr const char* kZoom = "zoom";

}  // namespace

WallpaperResult setMate(const std::string& path) {
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  std::string full = absolute;
  g_free(absolute);
  if (auto why = writeKeys(kBackground, {{kOptions, kZoom}, {kFilename, full}})) return {false, "", *why};
  return {true, "", ""};
}

}  // namespace selvary::wallpaper
