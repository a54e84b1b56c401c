#include "app/settle.h"

#include "app/install_kind.h"

namespace selvary {

bool settle(const SettleOps& ops) {
  std::string running = ops.executable();
  // Installed by the system: it runs and autostarts from there (install_kind.h).
  if (isSystemInstall(running)) {
    ops.registerAutostart(running);
    return true;
  }
  std::string installed = ops.home() + "/" + kInstalledName;
  bool relaunched = ops.takeRelaunchGuard();
  auto note = [&ops](const std::string& text) {
    if (ops.log) ops.log(text);
  };

  // The files themselves are compared: the data folder's path as the
  // environment spells it may run through links that /proc/self/exe has
  // resolved.
  if (ops.sameFile(running, installed)) {
    ops.registerAutostart(installed);
    return true;
  }

  std::string place = running;
  if (relaunched) {
    // Started as the installed copy yet not found to be it: go on here.
    note("started as " + installed + " but running as " + running + "; not starting another copy");
    if (ops.exists(installed)) place = installed;
  } else {
    if (!running.empty()) ops.copy(running, installed);
    if (ops.exists(installed)) {
      if (ops.start(installed)) return false;
      note("could not start the installed copy " + installed + "; running from " + running);
    }
  }
  // With no path of its own the program cannot name itself: an entry with an
  // empty command would be worse than none.
  if (!place.empty()) ops.registerAutostart(place);
  return true;
}

}  // namespace selvary
