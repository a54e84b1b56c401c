// The notice for desktops where no tray shows the icon (stock GNOME without
// the AppIndicator extension): the user is told once per login session that
// Selvary runs and where its commands are.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace selvary {

// How long a tray host gets to take the icon after start-up.
inline constexpr std::chrono::seconds kTrayHostWait{5};

inline constexpr const char* kNoticeSummary = "Selvary is running";
inline constexpr const char* kNoticeBody =
    "It puts today\u2019s quote on your desktop. This desktop shows no tray icon for it: its commands are in the "
    "applications menu (right-click Selvary there), and opening Selvary shows them in a small window.";
// True whether or not the extension is installed: stock Debian and Fedora
// GNOME do not have it, Ubuntu's does.
inline constexpr const char* kNoticeGnomeHint =
    " To see its icon in the top bar, turn on the AppIndicator extension in the Extensions app. If it is not "
    "listed there, install it first: on Debian and Ubuntu the package gnome-shell-extension-appindicator, "
    "elsewhere \u201cAppIndicator and KStatusNotifierItem Support\u201d from extensions.gnome.org.";
inline constexpr const char* kNoticeButton = "Open Selvary";

// The notice's body for the desktop named by XDG_CURRENT_DESKTOP.
std::string noticeBody(const std::string& currentDesktop);

// The file whose presence says the notice went out in this login session:
// in the per-user runtime folder (emptied at logout), named by the login
// session when the system names it. Empty when there is no runtime folder.
std::string noticeMarkerPath(const std::string& runtimeDir, const std::string& sessionId);

struct NoticeOps {
  std::function<bool()> trayShown;
  // Whether a notice was sent earlier in this session; and note that one was.
  std::function<bool()> sentBefore;
  std::function<void()> noteSent;
  // Sends the notice; false when no notification service answered.
  std::function<bool(const std::string& summary, const std::string& body, const std::string& button,
                     std::function<void()> onButton)>
      notify;
  std::function<std::string()> currentDesktop;
  // The notice's button.
  std::function<void()> openWindow;
};

enum class NoticeOutcome {
  sent,
  notNeeded,  // a tray shows the icon, or the notice went out earlier in this session
  noService,  // no notification service answered: worth asking again when one appears
};

// Called once the tray host's time is up, and again when a notification
// service appears after none answered.
NoticeOutcome noticeIfNoTray(const NoticeOps& ops);

}  // namespace selvary

namespace selvary::desktop {
class Tray;
}

namespace selvary {

// On the UI thread: once the tray host's time is up, sends the notice through
// the desktop's notification service when no tray shows the icon; when no
// service answers yet (a notification daemon the session starts after
// Selvary, as a sway config's `exec mako` may), as soon as one appears.
void noticeLaterIfNoTray(desktop::Tray& tray, std::function<void()> openWindow);

}  // namespace selvary
