#include "platform/texts.h"

namespace selvary::desktop {

// Nothing "starts with" a Linux desktop but the login session, and a download
// is not "this PC".
const char* const kStopRowTitle = "Stop Selvary (until you next log in)";
const char* const kRemoveRowTitle = "Remove Selvary from this computer";
const char* const kRemovedText =
    "Selvary will no longer start when you log in. Your current wallpaper stays until you change it.";
const char* const kMissingRuntimeText =
    "This program needs WebKitGTK 4.1, which is part of most Linux desktops. Please install it from "
    "your distribution's packages (on Debian and Ubuntu: sudo apt install libwebkit2gtk-4.1-0) and try again.";

}  // namespace selvary::desktop
