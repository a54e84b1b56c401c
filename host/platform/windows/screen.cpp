#include "platform/screen.h"

#include <windows.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/physical_size.h"

#include "hidden_window.h"

namespace selvary::desktop {
namespace {

constexpr const wchar_t* kWindowClass = L"SelvaryScreen";

// The layout last seen, to tell a change from a repeat of the same news; a
// few fields for a few lines.
std::mutex cacheLock;
Layout seen;
std::function<void()> changedCallback;

// The registry key of a monitor's device from its device interface path,
// "\\?\DISPLAY#<model>#<instance>#{<interface class>}": the EDID block its
// driver read from the monitor is kept under the device's "Device
// Parameters". Empty when the path is not of that form.
std::wstring deviceParametersKey(const std::wstring& interfacePath) {
  const std::wstring prefix = L"\\\\?\\";
  if (interfacePath.compare(0, prefix.size(), prefix) != 0) return {};
  std::vector<std::wstring> parts;
  std::wstring part;
  for (wchar_t c : interfacePath.substr(prefix.size())) {
    if (c == L'#') {
      parts.push_back(part);
      part.clear();
    } else if (c == L'\\') {
      return {};
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  if (parts.size() != 4 || parts[0].empty() || parts[1].empty() || parts[2].empty()) return {};
  return L"SYSTEM\\CurrentControlSet\\Enum\\" + parts[0] + L"\\" + parts[1] + L"\\" + parts[2] +
         L"\\Device Parameters";
}

// The primary monitor's panel size as its EDID block states it. Windows
// itself reports no physical size but one worked out from the DPI setting
// (GetDeviceCaps' HORZSIZE), which says nothing of the pixels' real size.
std::optional<PhysicalSize> primaryPanelSize() {
  DISPLAY_DEVICEW adapter{};
  adapter.cb = sizeof adapter;
  for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &adapter, 0); ++i) {
    if (!(adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)) continue;
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof monitor;
    for (DWORD j = 0; EnumDisplayDevicesW(adapter.DeviceName, j, &monitor, EDD_GET_DEVICE_INTERFACE_NAME); ++j) {
      if (!(monitor.StateFlags & DISPLAY_DEVICE_ACTIVE)) continue;
      std::wstring key = deviceParametersKey(monitor.DeviceID);
      if (key.empty()) continue;
      // The base block and any extension blocks after it (128 bytes each).
      DWORD size = 0;
      if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"EDID", RRF_RT_REG_BINARY, nullptr, nullptr, &size) !=
              ERROR_SUCCESS ||
          size == 0 || size > 256 * 128)
        continue;
      std::vector<unsigned char> block(size);
      if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"EDID", RRF_RT_REG_BINARY, nullptr, block.data(), &size) !=
          ERROR_SUCCESS)
        continue;
      if (std::optional<PhysicalSize> panel = edidPanelSize(block.data(), size)) return panel;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// Several monitors are not handled on Windows yet: the primary one stands
// for the desktop. The process is per-monitor DPI aware, so these are
// device pixels.
Layout readLayout() {
  Monitor m;
  m.width = GetSystemMetrics(SM_CXSCREEN);
  m.height = GetSystemMetrics(SM_CYSCREEN);
  if (m.width <= 0 || m.height <= 0) return {};
  if (std::optional<PhysicalSize> panel = primaryPanelSize()) {
    m.widthMm = static_cast<int>(panel->widthMm);
    m.heightMm = static_cast<int>(panel->heightMm);
  }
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
