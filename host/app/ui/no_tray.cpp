// The notice's timer and its real operations: the tray, a marker file in the
// runtime folder and the desktop's notification service.
#include <cstdlib>

#include "app/ui/tray_notice.h"
#include "platform/files.h"
#include "platform/notify.h"
#include "platform/tray.h"
#include "platform/ui_thread.h"

namespace selvary {
namespace {

struct Later {
  desktop::Tray* tray;
  std::function<void()> openWindow;
  unsigned watch = 0;
};

std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

NoticeOutcome tryNotice(const Later& later) {
  // Not GLib's runtime folder: without XDG_RUNTIME_DIR it falls back to the
  // cache folder, which outlives the login session.
  std::string marker = noticeMarkerPath(envOr("XDG_RUNTIME_DIR"), envOr("XDG_SESSION_ID"));
  NoticeOps ops;
  ops.trayShown = [&] { return later.tray->shown(); };
  ops.sentBefore = [&] { return !marker.empty() && desktop::fileExists(marker); };
  ops.noteSent = [&] {
    // Only its name counts.
    std::string ignored;
    if (!marker.empty()) desktop::replaceFile(marker, "", ignored);
  };
  ops.notify = [](const std::string& summary, const std::string& body, const std::string& button,
                  std::function<void()> onButton) {
    return desktop::notify(summary, body, button, std::move(onButton));
  };
  ops.currentDesktop = [] { return envOr("XDG_CURRENT_DESKTOP"); };
  ops.openWindow = later.openWindow;
  return noticeIfNoTray(ops);
}

void onTime(Later* later) {
  if (tryNotice(*later) != NoticeOutcome::noService) {
    delete later;
  } else {
    // Kept from here on (a few bytes): the watch may call on it until the
    // program ends. Nothing runs after the watch is stopped, which may free
    // this function.
    later->watch = desktop::watchNotificationService([later] {
      if (later->watch == 0 || tryNotice(*later) == NoticeOutcome::noService) return;
      unsigned watch = later->watch;
      later->watch = 0;
      desktop::stopWatchingNotificationService(watch);
    });
  }
}

}  // namespace

void noticeLaterIfNoTray(desktop::Tray& tray, std::function<void()> openWindow) {
  Later* later = new Later{&tray, std::move(openWindow)};
  desktop::runAfter(kTrayHostWait, [later] { onTime(later); });
}

}  // namespace selvary
