// The program's icon, compiled in, and its copy in the data folder for the
// tray and the autostart entry (both name files, not bytes).
#pragma once

#include <string>

#include "platform/app_id.h"

namespace selvary {

// Named by the application ID in every icon theme.
inline constexpr const char* kIconName = kAppId;

// Writes the pictures as <dataDir>/icons/hicolor/NxN/apps/org.venrald.Selvary.png
// (only those missing or changed) and returns <dataDir>/icons. Failures are
// ignored.
std::string installIcons(const std::string& dataDir);

// The largest picture's path under a folder that installIcons returned.
std::string largestIcon(const std::string& iconsDir);

}  // namespace selvary
