/*
 * Holds the one table of rows that both the tray menu and the launcher's actions are built from.
 * trayRows turns each row's command into a number for the tray, and commandOfTrayId turns a
 * clicked number back into the command. launcherActions picks from the same table, so its titles
 * match the tray's.
 */
#include "app/ui/tray_menu.h"

#include "app/commands/command_line.h"
#include "app/commands/start_command.h"
#include "platform/texts.h"

namespace selvary {

std::vector<MenuRow> menuRows(const std::string& siteHost) {
  return {
      {false, "Version 1.0 \u00B7 " + siteHost, "Check this page for the latest version", false, Command::none},
      {true, "", "", false, Command::none},
      {false, "Hear today\u2019s quote", "Plays the lecture from the moment Ostran says it", true, Command::listen},
      {false, "Show today\u2019s quote again", "Puts today\u2019s quote back on the desktop", true,
       Command::showAgain},
      {true, "", "", false, Command::none},
      {false, desktop::kStopRowTitle, "", true, Command::stop},
      {false, desktop::kRemoveRowTitle, "", true, Command::remove},
  };
}

std::vector<desktop::TrayRow> trayRows(const std::vector<MenuRow>& rows) {
  std::vector<desktop::TrayRow> out;
  for (const MenuRow& r : rows) {
    out.push_back({r.separator, r.title, r.hover, r.enabled,
                   r.command == Command::none ? -1 : static_cast<int>(r.command)});
  }
  return out;
}

Command commandOfTrayId(int id) {
  // A command added to menuRows has to be listed here too, or a click on it comes back as none.
  for (Command c : {Command::listen, Command::showAgain, Command::stop, Command::remove}) {
    if (static_cast<int>(c) == id) return c;
  }
  return Command::none;
}

std::vector<desktop::LauncherAction> launcherActions() {
  std::vector<desktop::LauncherAction> out;
  // The host name appears in the version row alone, which is not picked here, so it can be empty.
  for (const MenuRow& row : menuRows("")) {
    if (row.command == Command::listen || row.command == Command::showAgain || row.command == Command::stop) {
      out.push_back({actionOf(row.command), row.title, optionOf(row.command)});
    }
  }
  return out;
}

}  // namespace selvary
