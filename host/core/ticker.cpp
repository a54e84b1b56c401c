#include "core/refresh.h"

namespace selvary {

Ticker::Ticker(std::chrono::milliseconds period, std::function<void()> tick)
    : period_(period), tick_(std::move(tick)), thread_([this] { run(); }) {}

Ticker::~Ticker() { stop(); }

void Ticker::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Ticker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The wait starts after the previous call has returned: a slow call delays
    // the next tick instead of leaving a backlog of ticks behind it.
    auto due = std::chrono::steady_clock::now() + period_;
    if (wake_.wait_until(lock, due, [this] { return stopping_; })) return;
    lock.unlock();
    tick_();
    lock.lock();
    if (stopping_) return;
  }
}

}  // namespace selvary
