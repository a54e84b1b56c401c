/*
 * Turns errno into text; successful calls may leave it stale, so clear first.
 */
#include "platform/socket_error.h"

#include <cerrno>
#include <cstring>

namespace selvary::desktop {

void clearSocketError() { errno = 0; }

std::string socketError() { return errno != 0 ? std::strerror(errno) : ""; }

}  // namespace selvary::desktop
