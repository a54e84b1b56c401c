// The installed copy of a downloaded program, and programs the system
// installed, which never copy themselves.
#pragma once

#include <string>

namespace selvary::desktop {

// File name of the installed copy in the data folder.
extern const char* const kInstalledName;

// True when the program at `executable` (its full path) was installed by the
// system (a package): it runs and autostarts from where it is and never
// copies itself into the data folder, where it would miss every upgrade and
// outlive its removal.
bool isSystemInstall(const std::string& executable);

}  // namespace selvary::desktop
