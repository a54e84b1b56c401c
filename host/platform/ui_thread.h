// The UI thread: the main thread runs the UI loop; other threads reach it only
// through `dispatch`.
#pragma once

#include <chrono>
#include <functional>

namespace selvary::desktop {

// Must be called once on the main thread, before any dispatch.
void markUiThread();
bool onUiThread();

// Queues fn to run on the UI thread. Callable from any thread; functions run
// in the order in which they were queued.
void dispatch(std::function<void()> fn);

// Runs fn on the UI thread and returns when it has run (runs it at once when
// already there).
void dispatchAndWait(const std::function<void()>& fn);
// The same with a limit: false when fn had not run within `limit`. fn is
// then still queued and may run later, so it must hold what it uses by value
// (shared state, not references to the caller's locals).
bool dispatchAndWait(std::function<void()> fn, std::chrono::milliseconds limit);

// A timer on the UI thread: fn runs there once, `delay` from now, unless the
// timer is cancelled first. UI thread. 0 is never a timer's id.
using TimerId = unsigned long;
TimerId runAfter(std::chrono::milliseconds delay, std::function<void()> fn);
// Cancels a timer that has not run yet; nothing for 0 or a timer that ran. UI thread.
void cancelTimer(TimerId id);

// The UI loop of the main thread; returns after quitLoop.
void runLoop();
void quitLoop();

}  // namespace selvary::desktop
