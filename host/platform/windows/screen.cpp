#include "platform/screen.h"

#include <windows.h>

#include <mutex>

#include "hidden_window.h"

namespace selvary::desktop {
namespace {

constexpr const wchar_t* kWindowClass = L"SelvaryScreen";

// The layout last seen, to tell a change from a repeat of the same news; a
// few fields for a few lines.
std::mutex cacheLock;
Layout seen;
std::function<void()> changedCallback;

// Several monitors are not handled on Windows yet: the primary one stands
// for the desktop. The process is per-monitor DPI aware, so these are
// device pixels.
Layout readLayout() {
  Monitor m;
  m.width = GetSystemMetrics(SM_CXSCREEN);
  m.height = GetSystemMetrics(SM_CYSCREEN);
  if (m.width <= 0 || m.height <= 0) return {};
  return {m};
}

void refresh() {
  Layout now = readLayout();
  if (now.empty()) return;
  std::function<void()> changed;
  {
    std::lock_guard lock(cacheLock);
    if (now == seen) return;
    bool first = seen.empty();
    seen = std::move(now);
    if (!first) changed = changedCallback;
  }
  if (changed) changed();
}

// WM_DISPLAYCHANGE goes to every top-level window, never to a message-only
// one: this window is hidden but top-level for that alone.
LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DISPLAYCHANGE) refresh();
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void watchScreen() {
  static HWND window = makeHiddenWindow(kWindowClass, procedure, Reach::broadcasts);
  (void)window;
  refresh();
}

void onMonitorsChanged(std::function<void()> changed) {
  std::lock_guard lock(cacheLock);
  changedCallback = std::move(changed);
}

// GetSystemMetrics may be asked from any thread and is always current.
Layout monitors() { return readLayout(); }

void screenSize(int& width, int& height) {
  Layout layout = readLayout();
  width = layout.empty() ? 0 : layout[0].width;
  height = layout.empty() ? 0 : layout[0].height;
}

}  // namespace selvary::desktop
