#include "platform/log.h"

#include <windows.h>

#include "wide.h"

namespace selvary {

// A program without a window has no console either. The debug output stays
// silent unless a debugger or a viewer of it listens, needs no rights and no
// registered event source (which only an installer with administrator rights
// could add), and leaves nothing to clean up in the user's folders. A start
// from a console or a pipe (a test under Wine) also gets the line on
// standard error.
void logFault(const std::string& text) {
  std::string line = std::string(kLogDomain) + ": " + text + "\n";
  OutputDebugStringW(desktop::toWide(line).c_str());
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err && err != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

}  // namespace selvary
