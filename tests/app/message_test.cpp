// The message box in the real GTK under Xvfb: while the remove message waits
// for the user, the UI thread goes on with the jobs dispatched to it.
#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "platform/message.h"
#include "platform/ui_thread.h"

namespace selvary {
namespace {

constexpr const char* kCaption = "Venrald Selvary";

bool spin(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

GtkDialog* openMessage() {
  GtkDialog* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    const char* title = gtk_window_get_title(w);
    if (GTK_IS_DIALOG(w) && gtk_widget_get_visible(GTK_WIDGET(w)) && title && std::strcmp(title, kCaption) == 0) {
      found = GTK_DIALOG(w);
    }
  }
  g_list_free(all);
  return found;
}

TEST(Message, DispatchedJobsRunWhileItWaitsForTheUser) {
  // Should the message hold the UI thread, a timer (which still runs in the
  // dialog's own loop) answers it, so the test fails instead of hanging.
  guint rescue = g_timeout_add_seconds(10, [](gpointer) -> gboolean {
    if (GtkDialog* d = openMessage()) gtk_dialog_response(d, GTK_RESPONSE_OK);
    return G_SOURCE_CONTINUE;
  }, nullptr);
  auto returned = std::make_shared<std::atomic<bool>>(false);
  std::thread remover([returned] {
    desktop::message("Selvary will no longer start when you log in.");
    *returned = true;
  });
  // A message() that never returns fails below and is left behind.
  struct Leave {
    std::thread& t;
    std::shared_ptr<std::atomic<bool>> returned;
    ~Leave() { *returned ? t.join() : t.detach(); }
  } leave{remover, returned};
  ASSERT_TRUE(spin([] { return openMessage() != nullptr; }, 20000));

  std::atomic<bool> ran{false};
  std::thread([&] { desktop::dispatch([&] { ran = true; }); }).join();
  EXPECT_TRUE(spin([&] { return ran.load(); }, 5000));
  EXPECT_NE(openMessage(), nullptr) << "the job ran only once the message was closed";
  EXPECT_FALSE(*returned) << "message() returned before the message was closed";

  if (GtkDialog* d = openMessage()) gtk_dialog_response(d, GTK_RESPONSE_OK);
  EXPECT_TRUE(spin([&] { return returned->load(); }, 5000));
  EXPECT_EQ(openMessage(), nullptr);
  g_source_remove(rescue);
}

}  // namespace
}  // namespace selvary
