#include "platform/installed.h"

namespace selvary::desktop {

const char* const kInstalledName = "Selvary.exe";

// No installer puts Selvary on Windows yet: every start from outside the
// data folder is a download, which installs itself there.
bool isSystemInstall(const std::string&) { return false; }

}  // namespace selvary::desktop
