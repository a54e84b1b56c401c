#include "platform/ui_thread.h"

#include <gtk/gtk.h>

#include <deque>
#include <mutex>
#include <thread>

namespace selvary::desktop {
namespace {

std::thread::id uiThread;
std::mutex queueLock;
std::deque<std::function<void()>> queue;
// True while an idle source is attached that will drain the queue; it keeps
// exactly one drainer alive, so functions cannot overtake each other the way
// separately queued GLib sources of equal priority may.
bool drainScheduled = false;

gboolean drain(gpointer) {
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> g(queueLock);
      if (queue.empty()) {
        drainScheduled = false;
        return G_SOURCE_REMOVE;
      }
      fn = std::move(queue.front());
      queue.pop_front();
    }
    fn();
  }
}

}  // namespace

void markUiThread() { uiThread = std::this_thread::get_id(); }

bool onUiThread() { return std::this_thread::get_id() == uiThread; }

void dispatch(std::function<void()> fn) {
  std::lock_guard<std::mutex> g(queueLock);
  queue.push_back(std::move(fn));
  if (!drainScheduled) {
    drainScheduled = true;
    // An idle source is never run inside this call, even on the UI thread.
    g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
  }
}

TimerId runAfter(std::chrono::milliseconds delay, std::function<void()> fn) {
  auto* box = new std::function<void()>(std::move(fn));
  guint ms = delay.count() <= 0 ? 0 : static_cast<guint>(delay.count());
  return g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      box, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void cancelTimer(TimerId id) {
  // A timer that ran is gone from the context: its id finds nothing.
  if (id == 0) return;
  if (GSource* source = g_main_context_find_source_by_id(nullptr, static_cast<guint>(id))) {
    g_source_destroy(source);
  }
}

void runLoop() { gtk_main(); }

void quitLoop() {
  dispatch([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

}  // namespace selvary::desktop
