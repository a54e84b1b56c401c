// Opening a link with the user's default handler for web addresses.
#pragma once

#include <string>

namespace selvary::desktop {

// Opens the link without waiting; errors are ignored.
void openLink(const std::string& link);

}  // namespace selvary::desktop
