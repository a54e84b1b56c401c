// What Windows says about an error code, as one line of UTF-8.
#pragma once

#include <string>

namespace selvary::desktop {

std::string errorText(unsigned long code);

}  // namespace selvary::desktop
