// The few texts that name the platform: the tray's stop and remove rows, the
// message after remove, and the message when the web view runtime is missing.
// Every other text is the same on every platform.
#pragma once

namespace selvary::desktop {

extern const char* const kStopRowTitle;
extern const char* const kRemoveRowTitle;
extern const char* const kRemovedText;
extern const char* const kMissingRuntimeText;

}  // namespace selvary::desktop
