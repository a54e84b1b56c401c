/*
 * Moves work onto the thread that owns a message-only window. post() puts a function in a locked
 * deque and posts a wake-up message, which that thread's message loop brings through procedure()
 * to runQueued(). close() cuts the path at both ends, so late posts and late wake-ups do nothing.
 */
#include "ui_queue.h"

namespace standin {

namespace {

constexpr const wchar_t* kClassName = L"SelvaryStandinQueue";
constexpr UINT kWake = WM_APP + 7;

}  // namespace

std::shared_ptr<UiQueue> UiQueue::create(HINSTANCE module) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &UiQueue::procedure;
  wc.hInstance = module;
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  auto queue = std::shared_ptr<UiQueue>(new UiQueue());
  queue->window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
  if (!queue->window_) return nullptr;
  // The window holds a plain pointer, not a share of ownership, so close() must zero it before the
  // queue's memory goes.
  SetWindowLongPtrW(queue->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(queue.get()));
  return queue;
}

UiQueue::~UiQueue() { close(); }

void UiQueue::post(std::function<void()> fn) {
  HWND target = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (closed_) return;
    queue_.push_back(std::move(fn));
    target = window_;
  }
  PostMessageW(target, kWake, 0, 0);
}

void UiQueue::close() {
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
    queue_.clear();
    window = window_;
    window_ = nullptr;
  }
  if (window) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
}

// fn is moved out and run with the lock released, so it may call post() or close() itself; no
// member is touched after it returns.
void UiQueue::runQueued() {
  // One function a wake-up: a function that runs a message loop of its own
  // then still sees the rest in order.
  std::function<void()> fn;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (queue_.empty()) return;
    fn = std::move(queue_.front());
    queue_.pop_front();
  }
  fn();
}

LRESULT CALLBACK UiQueue::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWake) {
    if (auto* self = reinterpret_cast<UiQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA))) self->runQueued();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace standin
