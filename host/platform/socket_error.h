// What the system said of the last socket call that failed, for the message
// shown when the content server cannot listen.
#pragma once

#include <string>

namespace selvary::desktop {

// Forgets the error of an earlier call on this thread, so that the next
// socketError() speaks of what follows only.
void clearSocketError();
// The system's text for the last failed socket call on this thread; empty
// when none failed since clearSocketError.
std::string socketError();

}  // namespace selvary::desktop
