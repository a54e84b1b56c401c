#include "platform/socket_error.h"

#include <winsock2.h>

#include "error_text.h"

namespace selvary::desktop {

// Winsock keeps its own error per thread, apart from errno.
void clearSocketError() { WSASetLastError(0); }

std::string socketError() {
  int code = WSAGetLastError();
  return code != 0 ? errorText(static_cast<unsigned long>(code)) : "";
}

}  // namespace selvary::desktop
