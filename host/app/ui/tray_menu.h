// The tray menu's rows.
#pragma once

#include <string>
#include <vector>

#include "app/commands/command_loop.h"
#include "platform/autostart.h"
#include "platform/tray.h"

namespace selvary {

struct MenuRow {
  bool separator = false;
  std::string title;
  std::string hover;  // empty: none
  bool enabled = true;
  Command command = Command::none;
};

inline constexpr const char* kTrayTooltip = "Venrald Selvary 1.0";

// The rows top to bottom; `siteHost` is the product page's host name.
std::vector<MenuRow> menuRows(const std::string& siteHost);

// The rows as the tray takes them: a command's id is its number.
std::vector<desktop::TrayRow> trayRows(const std::vector<MenuRow>& rows);
// The command of a tray click's id; none for an id that names no command.
Command commandOfTrayId(int id);

// The commands a launcher offers beside the start, titled as the tray's rows:
// hear, show again and stop. Remove is left out on purpose: a right click in
// a launcher is too easy a place for it.
std::vector<desktop::LauncherAction> launcherActions();

}  // namespace selvary
