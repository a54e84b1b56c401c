#include "platform/windows/webview_window.h"

#include "platform/windows/webview2/wide.h"

namespace selvary::desktop {

namespace {

constexpr const wchar_t* kClassName = L"SelvaryWebViewHost";
constexpr UINT kRunLater = WM_APP + 1;

bool registerClass(WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

std::unique_ptr<HostWindow> HostWindow::create(const std::string& title, int width, int height) {
  if (!registerClass(&HostWindow::procedure)) return nullptr;
  std::unique_ptr<HostWindow> host(new HostWindow());
  // Never shown: a tool window keeps it out of the taskbar and the task
  // switcher all the same, and it takes no focus.
  host->window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, webview2::widen(title).c_str(),
                                  WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, width, height, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!host->window_) return nullptr;
  SetWindowLongPtrW(host->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host.get()));
  return host;
}

HostWindow::~HostWindow() {
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void HostWindow::later(std::function<void()> fn) {
  queue_.push_back(std::move(fn));
  PostMessageW(window_, kRunLater, 0, 0);
}

void HostWindow::runOne() {
  if (queue_.empty()) return;
  std::function<void()> fn = std::move(queue_.front());
  queue_.pop_front();
  fn();  // may destroy this window: nothing of it is read after
}

LRESULT CALLBACK HostWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kRunLater:
      if (self) self->runOne();
      return 0;
    case WM_CLOSE:
      return 0;  // the view lives until the program lets it go
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace selvary::desktop
