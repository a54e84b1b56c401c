// Starting with the session on Linux: the XDG autostart entry, and beside it
// the applications-menu entry, since both are how a desktop starts Selvary.
#include "platform/autostart.h"

#include "platform/installed.h"
#include "platform/linux/autostart_entry.h"
#include "platform/linux/icons.h"
#include "platform/linux/menu_entry.h"

namespace selvary::desktop {

void registerAutostart(const std::string& program, const std::string& iconPlace,
                       const std::vector<LauncherAction>& actions) {
  writeAutostartEntry(program, iconPlace.empty() ? "" : largestIcon(iconPlace));
  // A system install has its menu entry in /usr/share/applications; a user's
  // copy of it would shadow the package's own.
  if (!isSystemInstall(program)) writeMenuEntry(program, actions);
}

void removeAutostart() {
  removeAutostartEntry();
  removeMenuEntry();
}

}  // namespace selvary::desktop
