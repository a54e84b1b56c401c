// A start on Windows: the program takes no command line, and the tray is the
// only way to its commands (the window is not made on Windows yet).
#include "start.h"

namespace selvary {

void takeCommandLine(int, char**) {}

// Later starts end at the single-instance mutex and hand nothing over, so
// the instance needs no handler.
void openDoors(const Doors&) {}

}  // namespace selvary
