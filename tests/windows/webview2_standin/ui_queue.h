// Runs functions on the thread that made the environment, through a hidden
// message window there: the runtime's callbacks all come on that thread.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace standin {

class UiQueue {
 public:
  // On the UI thread. Nothing when the window cannot be made.
  static std::shared_ptr<UiQueue> create(HINSTANCE module);
  ~UiQueue();

  // From any thread: fn runs later on the UI thread, in queue order. After
  // close() nothing more runs.
  void post(std::function<void()> fn);
  // UI thread: destroys the window; queued functions are dropped.
  void close();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void runQueued();

  HWND window_ = nullptr;
  std::mutex lock_;
  std::deque<std::function<void()>> queue_;
  bool closed_ = false;
};

}  // namespace standin
