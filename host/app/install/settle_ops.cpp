#include "app/install/settle_ops.h"

#include "app/ui/tray_menu.h"
#include "core/refresh.h"
#include "platform/autostart.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/process.h"

namespace selvary {
namespace {

constexpr const char* kSettleNoticeSummary = "Selvary";

}  // namespace

SettleOps platformSettleOps(const std::string& iconPlace) {
  SettleOps ops;
  ops.executable = desktop::executablePath;
  ops.home = [] { return home(); };
  ops.folderDistrust = desktop::folderDistrust;
  ops.pathDistrust = desktop::pathDistrust;
  ops.sameFile = desktop::sameFile;
  ops.copy = desktop::copyFile;
  ops.fileAt = desktop::fileAt;
  ops.exists = desktop::fileExists;
  ops.start = [](const std::string& path) { return desktop::startDetached(path, kRelaunchGuard, "1"); };
  ops.takeRelaunchGuard = [] {
    std::optional<std::string> mark = desktop::takeEnvironment(kRelaunchGuard);
    return mark && !mark->empty();
  };
  ops.registerAutostart = [iconPlace](const std::string& path) {
    desktop::registerAutostart(path, iconPlace, launcherActions());
  };
  ops.removeAutostart = [] { desktop::removeAutostart(); };
  ops.log = logFault;
  ops.notice = [](const std::string& text) { desktop::notify(kSettleNoticeSummary, text); };
  return ops;
}

}  // namespace selvary
