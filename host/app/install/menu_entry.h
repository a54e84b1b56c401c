// The applications-menu entry: Selvary in the desktop's app grid or launcher,
// with its commands offered on a right click.
#pragma once

#include <string>

#include "platform/app_id.h"

namespace selvary {

// Set in the environment of a start from the menu entry's main action: a
// start that finds Selvary already running then opens its window instead of
// ending silently.
inline constexpr const char* kFromMenuVariable = "SELVARY_FROM_MENU";

// The whole entry for the program at `program`.
std::string menuEntry(const std::string& program);

// $XDG_DATA_HOME/applications/org.venrald.Selvary.desktop ($XDG_DATA_HOME
// defaults to ~/.local/share).
std::string menuEntryPath();

// Writes the entry and the icon pictures it names into the user's icon theme;
// failures are ignored.
void writeMenuEntry(const std::string& program);
// Deletes the entry; failures are ignored.
void removeMenuEntry();

}  // namespace selvary
