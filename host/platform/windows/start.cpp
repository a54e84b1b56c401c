#include "platform/start.h"

#include <windows.h>

namespace selvary::desktop {
namespace {

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, as Windows numbers it.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
using SetAwareness = BOOL(WINAPI*)(HANDLE);

}  // namespace

// Bound by name: Windows before 10 (1703) has no such call. user32 comes
// from the system folder only, never from beside the program.
void startPlatform() {
  HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!user32) return;
  auto set = reinterpret_cast<SetAwareness>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  if (set) set(kPerMonitorAwareV2);
}

}  // namespace selvary::desktop
