/*
 * Sets the MATE background by making the path absolute and writing it with a fill mode through
 * writeKeys, whose error text becomes the failure reason.
 */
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
constexpr const char* kSpanned = "spanned";

WallpaperResult setWith(const std::string& path, const char* options) {
  // A null base resolves a relative path against the working folder, which the process reading the
  // key need not share.
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  std::string full = absolute;
  g_free(absolute);
  if (auto why = writeKeys(kBackground, {{kOptions, options}, {kFilename, full}})) return {false, "", *why};
  return {true, "", ""};
}

}  // namespace

WallpaperResult setMate(const std::string& path) { return setWith(path, kZoom); }

WallpaperResult setMateSpanned(const std::string& path) { return setWith(path, kSpanned); }

}  // namespace selvary::wallpaper
