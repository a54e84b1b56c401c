#include "platform/memory.h"

#include <malloc.h>

namespace selvary::desktop {

// glibc keeps freed heap pages in the process until asked.
void returnFreedMemory() { malloc_trim(0); }

}  // namespace selvary::desktop
