// The web view's parent window, which is never shown, and the turns of the
// message loop the view hands its answers to.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace selvary::desktop {

class HostWindow {
 public:
  // A top-level tool window (no taskbar button) that the user cannot close.
  // Nothing when the window cannot be made. UI thread.
  static std::unique_ptr<HostWindow> create(const std::string& title, int width, int height);
  // Destroys the window; functions still queued never run.
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND handle() const { return window_; }
  // Runs fn on a later turn of this thread's message loop, in queue order.
  void later(std::function<void()> fn);

 private:
  HostWindow() = default;
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void runOne();

  HWND window_ = nullptr;
  std::deque<std::function<void()>> queue_;
};

}  // namespace selvary::desktop
