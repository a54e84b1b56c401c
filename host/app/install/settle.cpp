#include "app/install/settle.h"

#include "platform/files.h"
#include "platform/installed.h"

namespace selvary {

bool settle(const SettleOps& ops) {
  std::string running = ops.executable();
  // Installed by the system: it runs and autostarts from there (install_kind.h).
  if (desktop::isSystemInstall(running)) {
    ops.registerAutostart(running);
    return true;
  }
  std::string home = ops.home();
  std::string installed = desktop::joinPath(home, desktop::kInstalledName);
  bool relaunched = ops.takeRelaunchGuard();
  auto note = [&ops](const std::string& text) {
    if (ops.log) ops.log(text);
  };
  auto warn = [&ops, &note](const std::string& text) {
    note(text);
    if (ops.notice) ops.notice(text);
  };

  // What an earlier start (or an older version) named for the next login is
  // taken away where this start would not name it: it could name a file that
  // is someone else's by then, and the user is told it will not start.
  auto unregister = [&ops] {
    if (ops.removeAutostart) ops.removeAutostart();
  };

  // Whatever is in a folder that someone else controls could be theirs: it
  // is neither replaced, nor started, nor named for the next login.
  if (std::string why = ops.folderDistrust(home); !why.empty()) {
    unregister();
    warn("Selvary was not installed and will not start when you log in: the data folder " + why +
         ". It runs from " + (running.empty() ? std::string("where it is") : running) + " for now.");
    return true;
  }

  // Named for the next login only where no one else may replace it by then:
  // a file in or below a folder that others may write, or one that is
  // emptied at boot for anyone to fill again (/tmp), may be someone else's
  // program by then. The installed copy is no exception: the data folder
  // itself may lie below /tmp.
  auto registerIfSafe = [&](const std::string& place) {
    if (std::string why = ops.pathDistrust(place); !why.empty()) {
      unregister();
      warn("Selvary will not start when you log in: it runs from " + place + ", and " + why + ".");
      return;
    }
    ops.registerAutostart(place);
  };

  // The files themselves are compared: the data folder's path as the
  // environment spells it may run through links that /proc/self/exe has
  // resolved.
  if (ops.sameFile(running, installed)) {
    registerIfSafe(installed);
    return true;
  }

  std::string place = running;
  if (relaunched) {
    // Started as the installed copy yet not found to be it: go on here.
    note("started as " + installed + " but running as " + running + "; not starting another copy");
    if (ops.exists(installed)) place = installed;
  } else if (!running.empty()) {
    if (std::optional<desktop::FileId> written = ops.copy(running, installed)) {
      // Started only while the name still leads to the file just written.
      if (ops.fileAt(installed) == written && ops.start(installed)) return false;
      note("could not start the installed copy " + installed + "; running from " + running);
    } else if (ops.exists(installed)) {
      // Not replaced (it runs, most likely): not started either, as this
      // process did not write it. A running copy ends this start at the claim
      // of the application ID; the entry keeps naming it.
      note("could not replace the installed copy " + installed + "; running from " + running);
      place = installed;
    }
  }
  // With no path of its own the program cannot name itself: an entry with an
  // empty command would be worse than none.
  if (!place.empty()) registerIfSafe(place);
  return true;
}

}  // namespace selvary
