// settle joined to the real platform: the program's own file, the data
// folder and its trust, copying, starting and registering for autostart.
#pragma once

#include <string>

#include "app/install/settle.h"

namespace selvary {

// `iconPlace` is where the icon was put for the autostart and menu entries
// (may be empty).
SettleOps platformSettleOps(const std::string& iconPlace);

}  // namespace selvary
