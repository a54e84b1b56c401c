/*
 * Passes wallpaper calls from any thread to the platform's setter, on the UI thread where the
 * desktop needs that, and tells the user when a picture was not taken. The setters only return a
 * result; the caller decides whether to report it. Both notices go through tellOnce and share one
 * flag, so whichever comes first silences the other for the rest of the run.
 */
#include "app/render/ui_wallpaper.h"

#include <atomic>

#include "platform/notify.h"
#include "platform/ui_thread.h"

namespace selvary {
namespace {

constexpr const char* kNotAppliedSummary = "Selvary could not change the wallpaper";
constexpr const char* kUnsupportedSummary = "Selvary cannot change the wallpaper here";

// One notice per run: a desktop that refuses once refuses every minute.
std::atomic<bool> told{false};

void tellOnce(const std::string& summary, const std::string& body) {
  // exchange reads and sets the flag in one step, so of two threads arriving together only one
  // notifies.
  if (told.exchange(true)) return;
  desktop::notify(summary, body);
}

}  // namespace

WallpaperResult setWallpaperFromAnyThread(const std::string& path) {
  if (!wallpaperNeedsUiThread()) return setWallpaper(path);
  WallpaperResult result;
  // The lambda writes to a local by reference, which holds only because this call waits until it
  // has run.
  desktop::dispatchAndWait([&] { result = setWallpaper(path); });
  return result;
}

WallpaperResult setWallpapersFromAnyThread(const WallpaperSet& set) {
  if (!wallpaperNeedsUiThread()) return setWallpapers(set);
  WallpaperResult result;
  desktop::dispatchAndWait([&] { result = setWallpapers(set); });
  return result;
}

std::string notAppliedReason(const WallpaperResult& result) {
  std::string reason = result.desktop;
  if (!result.reason.empty()) reason += " (" + result.reason + ")";
  return reason;
}

void tellNotApplied(const std::string& path, const std::string& reason) {
  // The desktop may be "this desktop": it stands after a verb, not first.
  tellOnce(kNotAppliedSummary, "Today's picture was not taken by " + reason + ". It is at " + path +
                                   "; you can set it as your wallpaper yourself.");
}

void tellIfUnsupported(const std::string& folder) {
  WallpaperSupport support;
  // Asked on the UI thread whatever the desktop, without consulting wallpaperNeedsUiThread.
  desktop::dispatchAndWait([&] { support = wallpaperSupport(); });
  if (support.supported) return;
  tellOnce(kUnsupportedSummary, "Selvary does not know how to set the wallpaper on " + support.desktop +
                                    ". Each day's picture is saved in " + folder +
                                    "; you can set it as your wallpaper yourself.");
}

}  // namespace selvary
