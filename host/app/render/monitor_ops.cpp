#include "app/render/monitor_ops.h"

#include <thread>

#include "app/render/spanned.h"
#include "app/render/ui_wallpaper.h"
#include "platform/screen.h"
#include "platform/wallpaper.h"

namespace selvary {

void useMonitors(CycleOps& ops) {
  ops.monitors = desktop::monitors;
  // The desktops that take a picture per monitor never read a picture of
  // the whole layout: it is not made for them.
  if (wallpaperTakesSpanned()) {
    ops.compose = [](const Layout& layout, const PagePictures& pages) {
      SpannedPicture picture = composeSpanned(layout, pages);
      if (!picture.failure.empty()) return RenderResult::failed(picture.failure);
      RenderResult r;
      r.jpeg = std::move(picture.jpeg);
      return r;
    };
  }
  ops.setWallpapers = [](const PictureSet& pictures) {
    WallpaperSet set;
    for (const PlacedPicture& p : pictures.monitors) {
      set.monitors.push_back({p.monitor.name, p.monitor.x, p.monitor.y, p.path});
    }
    set.spanned = pictures.spanned;
    WallpaperResult result = setWallpapersFromAnyThread(set);
    return Applied{result.applied, result.applied ? "" : notAppliedReason(result)};
  };
}

void checkWhenMonitorsChange(const std::shared_ptr<Cycle>& cycle) {
  std::weak_ptr<Cycle> weak = cycle;
  desktop::onMonitorsChanged([weak] {
    // The UI thread never waits for the cycle.
    std::thread([weak] {
      if (auto c = weak.lock()) c->check(false);
    }).detach();
  });
}

}  // namespace selvary
