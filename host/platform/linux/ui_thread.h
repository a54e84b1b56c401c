// The UI thread: the main thread runs the GLib/GTK loop; other threads reach it
// only through `dispatch`.
#pragma once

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

// The UI loop of the main thread; returns after quitLoop.
void runLoop();
void quitLoop();

}  // namespace selvary::desktop
