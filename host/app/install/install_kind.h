// Whether the program was installed by the system (a package, or `make
// install` into a system prefix) or runs from a file the user saved somewhere.
#pragma once

#include <string>

namespace selvary {

// Folders whose programs belong to the system: package managers install into
// /usr, local builds into /usr/local, third-party bundles into /opt.
inline constexpr const char* kSystemPrefixes[] = {"/usr", "/opt"};

// True when `executable` (an absolute path, as /proc/self/exe gives it) lies
// inside one of kSystemPrefixes. Such a program is updated and removed by
// whoever installed it, so it must not copy itself into the data folder: a
// copy there would never see an upgrade and would outlive its removal.
bool isSystemInstall(const std::string& executable);

}  // namespace selvary
