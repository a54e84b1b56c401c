// The applications-menu entry: Selvary in the desktop's app grid or launcher,
// with its commands offered on a right click.
#pragma once

#include <string>
#include <vector>

#include "platform/app_id.h"
#include "platform/autostart.h"
#include "platform/instance.h"

namespace selvary {

// The whole entry for the program at `program`, its main action marked with
// kFromMenuVariable (platform/instance.h), with `actions` on a right click.
std::string menuEntry(const std::string& program, const std::vector<desktop::LauncherAction>& actions);

// $XDG_DATA_HOME/applications/org.venrald.Selvary.desktop ($XDG_DATA_HOME
// defaults to ~/.local/share).
std::string menuEntryPath();

// Writes the entry and the icon pictures it names into the user's icon theme;
// failures are ignored.
void writeMenuEntry(const std::string& program, const std::vector<desktop::LauncherAction>& actions);
// Deletes the entry; failures are ignored.
void removeMenuEntry();

}  // namespace selvary
