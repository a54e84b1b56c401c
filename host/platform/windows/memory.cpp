#include "platform/memory.h"

#include <windows.h>

namespace selvary::desktop {

// The C runtime allocates from the process heap: compacting it joins the
// free blocks and gives large free areas back to the system.
void returnFreedMemory() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace selvary::desktop
