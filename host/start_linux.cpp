// A start on a Linux desktop: commands on the command line, and, for
// desktops that show no tray icon, the window, its notice and the commands
// of later starts over the session bus.
#include "app/commands/commands.h"
#include "app/ui/quote_window.h"
#include "app/ui/tray_notice.h"
#include "app/ui/window_page.h"
#include "core/own_files.h"
#include "platform/open_link.h"
#include "start.h"

namespace selvary {

void takeCommandLine(int argc, char** argv) { runCommandLine(argc, argv); }

void openDoors(const Doors& doors) {
  QuoteWindowOps windowOps;
  windowOps.today = [] { return todayIST(); };
  useWindowPage(windowOps, *doors.page);
  std::shared_ptr<Cycle> cycle = doors.cycle;
  // Only a picture of the program's own: the state file may name anything.
  windowOps.picture = [cycle] {
    std::string file = cycle->state().lastFile;
    return isOwnPicture(file, home()) ? file : std::string();
  };
  windowOps.openLink = desktop::openLink;
  std::shared_ptr<ClickGate> gate = doors.gate;
  windowOps.command = [gate](Command c) { gate->offer(c); };
  auto window = std::make_shared<QuoteWindow>(std::move(windowOps));
  doors.instance->setHandler(
      [gate, window](const std::string& action, const std::string& startupId, const Answer& answer) {
        onBusAction(action, startupId, *window, *gate, answer);
      });
  if (doors.fromMenu) window->open();
  noticeLaterIfNoTray(*doors.tray, [window] { window->open(); });
}

}  // namespace selvary
