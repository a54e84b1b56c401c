// Memory the program has freed, handed back to the system.
#pragma once

namespace selvary::desktop {

// Returns the free pages the allocator keeps to the system, where the
// platform's allocator holds on to them (after the web engine is let go, its
// objects leave large free areas behind). Nothing where it does not.
void returnFreedMemory();

}  // namespace selvary::desktop
