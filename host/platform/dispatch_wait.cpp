// Waiting for the UI thread, the same on every platform: built on dispatch
// and onUiThread alone.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/ui_thread.h"

namespace selvary::desktop {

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

}  // namespace selvary::desktop
