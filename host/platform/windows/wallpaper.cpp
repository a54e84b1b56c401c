#include "platform/wallpaper.h"

#include <windows.h>

#include "registry.h"
#include "wide.h"

namespace selvary {
namespace {

constexpr const wchar_t* kDesktopKey = L"Control Panel\\Desktop";
// "10" fills the screen, scaling to cover while keeping the proportions; the
// picture has the screen's own size, so it is shown unscaled. "0": no tiles.
constexpr const wchar_t* kStyleValue = L"WallpaperStyle";
constexpr const wchar_t* kStyleFill = L"10";
constexpr const wchar_t* kTileValue = L"TileWallpaper";
constexpr const wchar_t* kTileOff = L"0";
constexpr const char* kDesktopName = "Windows";
constexpr const char* kNotTaken = "Windows did not take the picture";

bool samePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

WallpaperResult setWallpaper(const std::string& path) {
  // The style first, so Windows applies the picture with it.
  desktop::setUserStrings(kDesktopKey, desktop::Missing::leave, {{kStyleValue, kStyleFill}, {kTileValue, kTileOff}});
  std::wstring wide = desktop::toWide(path);
  // Written to the user's profile and broadcast to every window.
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, wide.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  // Its answer is not the whole story (a picture it cannot read may still
  // count as done): what it says is showing now is.
  wchar_t current[MAX_PATH + 1] = {};
  bool applied = SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0) && samePath(current, wide);
  return {applied, kDesktopName, applied ? "" : kNotTaken};
}

bool wallpaperNeedsUiThread() { return false; }

bool wallpaperTakesSpanned() { return false; }

// One monitor on Windows for now: the first monitor's picture.
WallpaperResult setWallpapers(const WallpaperSet& set) {
  if (set.monitors.empty()) return {false, kDesktopName, "no picture was given"};
  return setWallpaper(set.monitors.front().path);
}

WallpaperSupport wallpaperSupport() { return {true, kDesktopName}; }

}  // namespace selvary
