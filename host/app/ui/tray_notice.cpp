#include "app/ui/tray_notice.h"

#include <sstream>

#include "platform/app_id.h"

namespace selvary {

std::string noticeBody(const std::string& currentDesktop) {
  std::string body = kNoticeBody;
  // XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
  std::istringstream names(currentDesktop);
  for (std::string name; std::getline(names, name, ':');) {
    if (name == "GNOME") return body + kNoticeGnomeHint;
  }
  return body;
}

std::string noticeMarkerPath(const std::string& runtimeDir, const std::string& sessionId) {
  if (runtimeDir.empty()) return {};
  std::string name = std::string(kAppId) + ".notice";
  // A session id is a short word; anything that could leave the folder is not used.
  if (!sessionId.empty() && sessionId.find('/') == std::string::npos && sessionId != "." && sessionId != "..") {
    name += "-" + sessionId;
  }
  return runtimeDir + "/" + name;
}

NoticeOutcome noticeIfNoTray(const NoticeOps& ops) {
  if (ops.trayShown() || ops.sentBefore()) return NoticeOutcome::notNeeded;
  if (!ops.notify(kNoticeSummary, noticeBody(ops.currentDesktop()), kNoticeButton, ops.openWindow)) {
    return NoticeOutcome::noService;
  }
  ops.noteSent();
  return NoticeOutcome::sent;
}

}  // namespace selvary
