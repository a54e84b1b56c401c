#include "platform/ui_thread.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "hidden_window.h"

namespace selvary::desktop {
namespace {

constexpr const wchar_t* kWindowClass = L"SelvaryUiThread";
constexpr UINT kRunQueued = WM_APP + 1;
// SetTimer's own limit (USER_TIMER_MAXIMUM, about 24.8 days).
constexpr long long kLongestDelayMs = 0x7FFFFFFF;

DWORD uiThread = 0;
HWND window = nullptr;

std::mutex queueLock;
std::deque<std::function<void()>> queue;
// True while a kRunQueued message is on its way; one at a time keeps the
// queue's order whatever else the loop handles in between.
bool runPosted = false;

// Timers: touched only on the UI thread.
std::map<TimerId, std::function<void()>> timers;
TimerId lastTimer = 0;
int loopDepth = 0;

// One function per message: a modal loop that a function opens (a message
// box) goes on serving the queue, and input and timers are not starved
// behind a long queue.
void runOne() {
  std::function<void()> fn;
  {
    std::lock_guard<std::mutex> g(queueLock);
    if (queue.empty()) {
      runPosted = false;
      return;
    }
    fn = std::move(queue.front());
    queue.pop_front();
    runPosted = !queue.empty() && PostMessageW(window, kRunQueued, 0, 0);
  }
  fn();
}

void fireTimer(TimerId id) {
  KillTimer(window, id);
  // A WM_TIMER already queued when the timer was cancelled finds nothing.
  auto it = timers.find(id);
  if (it == timers.end()) return;
  std::function<void()> fn = std::move(it->second);
  timers.erase(it);
  fn();
}

LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kRunQueued) {
    runOne();
    return 0;
  }
  if (msg == WM_TIMER) {
    fireTimer(static_cast<TimerId>(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void markUiThread() {
  uiThread = GetCurrentThreadId();
  // A message-only window: it needs no broadcasts, and nothing enumerating
  // the desktop's windows finds it.
  window = makeHiddenWindow(kWindowClass, procedure, Reach::ownMessages);
}

bool onUiThread() { return GetCurrentThreadId() == uiThread; }

void dispatch(std::function<void()> fn) {
  std::lock_guard<std::mutex> g(queueLock);
  queue.push_back(std::move(fn));
  // A post refused (a full message queue) is tried again by the next dispatch.
  if (!runPosted) runPosted = PostMessageW(window, kRunQueued, 0, 0);
}

void dispatchAndWait(const std::function<void()>& fn) {
  if (onUiThread()) {
    fn();
    return;
  }
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  dispatch([&] {
    fn();
    std::lock_guard<std::mutex> g(m);
    finished = true;
    cv.notify_one();
  });
  std::unique_lock<std::mutex> l(m);
  cv.wait(l, [&] { return finished; });
}

bool dispatchAndWait(std::function<void()> fn, std::chrono::milliseconds limit) {
  if (onUiThread()) {
    fn();
    return true;
  }
  // Shared with the queued function, which may outlive this call.
  struct Done {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
  };
  auto done = std::make_shared<Done>();
  dispatch([done, fn = std::move(fn)] {
    fn();
    std::lock_guard<std::mutex> g(done->m);
    done->finished = true;
    done->cv.notify_one();
  });
  std::unique_lock<std::mutex> l(done->m);
  return done->cv.wait_for(l, limit, [&] { return done->finished; });
}

TimerId runAfter(std::chrono::milliseconds delay, std::function<void()> fn) {
  long long ms = delay.count() < 0 ? 0 : delay.count() > kLongestDelayMs ? kLongestDelayMs : delay.count();
  // Ids count up and skip 0, which SetTimer reads as failure; one in use is
  // not taken again after a wrap.
  do {
    ++lastTimer;
  } while (lastTimer == 0 || timers.count(lastTimer));
  if (!SetTimer(window, lastTimer, static_cast<UINT>(ms), nullptr)) return 0;
  timers[lastTimer] = std::move(fn);
  return lastTimer;
}

void cancelTimer(TimerId id) {
  if (id == 0) return;
  KillTimer(window, id);
  timers.erase(id);
}

void runLoop() {
  ++loopDepth;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  --loopDepth;
}

void quitLoop() {
  // WM_QUIT belongs to the thread that posts it; outside runLoop it would end
  // the next loop at once.
  dispatch([] {
    if (loopDepth > 0) PostQuitMessage(0);
  });
}

}  // namespace selvary::desktop
