// What the platform asks of a process before anything else runs: on Windows
// per-monitor DPI awareness, so every size the program reads is in device
// pixels; on Linux the toolkit and the program's class.
#pragma once

namespace selvary::desktop {

// First thing in main, on the main thread. Failures are ignored: the
// program's manifest asks for the same where the call is missing.
void startPlatform();

}  // namespace selvary::desktop
