#include "platform/icons.h"

namespace selvary::desktop {

// The tray and Windows take the icons from the program's own resources.
std::string placeIcons(const std::string&) { return ""; }

}  // namespace selvary::desktop
