#include "platform/texts.h"

namespace selvary::desktop {

const char* const kStopRowTitle = "Stop Selvary (until Windows starts again)";
const char* const kRemoveRowTitle = "Remove Selvary from this PC";
const char* const kRemovedText =
    "Selvary will no longer start with Windows. Your current wallpaper stays until you change it.";
// The runtime's own download page, where Microsoft offers the Evergreen
// installer.
const char* const kMissingRuntimeText =
    "This program needs Microsoft Edge WebView2, which is part of Windows 10 and 11. Please install it from "
    "https://developer.microsoft.com/microsoft-edge/webview2/ and try again.";

}  // namespace selvary::desktop
