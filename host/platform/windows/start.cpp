#include "platform/start.h"

#include <windows.h>

#include <thread>

#include "hidden_window.h"
#include "platform/process.h"

namespace selvary::desktop {
namespace {

constexpr const wchar_t* kEndWindowClass = L"SelvaryEnd";
// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, as Windows numbers it.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
using SetAwareness = BOOL(WINAPI*)(HANDLE);

// The session's end (WM_ENDSESSION) and a polite kill (taskkill without /f
// closes every top-level window) end the program at once.
LRESULT CALLBACK endProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_ENDSESSION && wParam) || msg == WM_CLOSE) endProcess(0);
  if (msg == WM_QUERYENDSESSION) return TRUE;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// Bound by name: Windows before 10 (1703) has no such call. user32 comes
// from the system folder only, never from beside the program. The manifest
// asks for the same, so a refusal changes nothing.
void startProcess() {
  HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!user32) return;
  auto set = reinterpret_cast<SetAwareness>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  if (set) set(kPerMonitorAwareV2);
}

// A window on a thread of its own, hidden but top-level (the session's end
// is told to top-level windows): it answers while the UI thread is busy.
void endWithSession() {
  std::thread([] {
    if (!makeHiddenWindow(kEndWindowClass, endProcedure, Reach::broadcasts)) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }).detach();
}

// Windows always has a desktop for a program with windows: nothing to start.
bool startUi(int&, char**&, std::string&) { return true; }

}  // namespace selvary::desktop
