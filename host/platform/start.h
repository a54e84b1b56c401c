// What a start asks of its platform before the program's own work: the
// process's settings, the end at logoff, and the UI toolkit.
#pragma once

#include <string>

namespace selvary::desktop {

// Before anything else, on the main thread: settings the platform wants made
// first (on Windows per-monitor DPI awareness, so the screen is measured in
// device pixels).
void startProcess();
// From here on a logoff or a kill ends the program at once with exit code 0,
// also while the UI thread is busy (a setter, a message), so the session
// never has to wait for it.
void endWithSession();
// Starts the UI toolkit on this, the main thread. False when there is nothing
// to show a window on (no display); `why` then says so.
bool startUi(int& argc, char**& argv, std::string& why);

}  // namespace selvary::desktop
