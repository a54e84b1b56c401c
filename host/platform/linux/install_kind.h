// Programs the system installed on Linux: a package, or `make install` into a
// system prefix. isSystemInstall (platform/installed.h) is true for a program
// file (an absolute path, as /proc/self/exe gives it) inside one of these.
#pragma once

#include "platform/installed.h"

namespace selvary::desktop {

// Folders whose programs belong to the system: package managers install into
// /usr, local builds into /usr/local, third-party bundles into /opt.
inline constexpr const char* kSystemPrefixes[] = {"/usr", "/opt"};

}  // namespace selvary::desktop
