#include "hidden_window.h"

namespace selvary::desktop {

HWND makeHiddenWindow(const wchar_t* className, WNDPROC procedure, Reach reach) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = procedure;
  cls.hInstance = instance;
  cls.lpszClassName = className;
  // Registered once per class; a second registration fails harmlessly.
  RegisterClassExW(&cls);
  // A tool window never gets a taskbar button, should anything show it.
  DWORD exStyle = reach == Reach::broadcasts ? WS_EX_TOOLWINDOW : 0;
  HWND parent = reach == Reach::ownMessages ? HWND_MESSAGE : nullptr;
  return CreateWindowExW(exStyle, className, L"", WS_POPUP, 0, 0, 0, 0, parent, nullptr, instance, nullptr);
}

}  // namespace selvary::desktop
