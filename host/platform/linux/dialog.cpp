#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/message.h"
#include "platform/ui_thread.h"

namespace selvary::desktop {
namespace {

constexpr const char* kCaption = "Venrald Selvary";
// The program's icon in the hicolor theme, where the program and its package
// put it. Without one, a desktop that finds no menu entry for the window
// (remove has just deleted it) draws a generic icon.
constexpr const char* kIconName = "org.venrald.Selvary";
// How long a caller waits for the UI thread to put the message up. How long
// the user takes to read it is theirs.
constexpr std::chrono::seconds kShowLimit{30};

GtkWidget* makeDialog(const std::string& text) {
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), kCaption);
  gtk_window_set_icon_name(GTK_WINDOW(dialog), kIconName);
  // GTK 3 message dialogs no longer draw the icon of their type by default;
  // the information icon is part of this message box.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_show(icon);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  return dialog;
}

// What a waiting caller learns from the UI thread.
struct Showing {
  std::mutex lock;
  std::condition_variable changed;
  bool shown = false;
  bool closed = false;

  void mark(bool Showing::*what) {
    std::lock_guard g(lock);
    this->*what = true;
    changed.notify_all();
  }
};

// Puts the message up without waiting for it: OK (or closing the window)
// destroys it, and `showing`, when given, hears of both. UI thread.
void showOnly(const std::string& text, std::shared_ptr<Showing> showing) {
  GtkWidget* dialog = makeDialog(text);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer) {
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   nullptr);
  if (showing) {
    g_signal_connect_data(
        dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
          (*static_cast<std::shared_ptr<Showing>*>(data))->mark(&Showing::closed);
        }),
        new std::shared_ptr<Showing>(showing),
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Showing>*>(data); }, GConnectFlags(0));
  }
  gtk_window_present(GTK_WINDOW(dialog));
  if (showing) showing->mark(&Showing::shown);
}

}  // namespace

void message(const std::string& text) {
  if (!gdk_display_get_default()) {
    std::fprintf(stderr, "%s: %s\n", kCaption, text.c_str());
    return;
  }
  if (onUiThread()) {
    if (gtk_main_level() == 0) {
      // Before the UI loop runs (a start-up that failed, after which the
      // program ends): nothing waits for this thread yet, so the dialog's own
      // loop may run here until it is closed.
      GtkWidget* dialog = makeDialog(text);
      gtk_dialog_run(GTK_DIALOG(dialog));
      gtk_widget_destroy(dialog);
      return;
    }
    // Within the loop, waiting would take a loop inside it, and every job
    // dispatched behind this one would wait for the user: it is only shown.
    showOnly(text, nullptr);
    return;
  }
  // Another thread waits for the close; the UI thread only puts it up and
  // goes on with its other work.
  auto showing = std::make_shared<Showing>();
  dispatch([text, showing] { showOnly(text, showing); });
  std::unique_lock g(showing->lock);
  if (!showing->changed.wait_for(g, kShowLimit, [&] { return showing->shown; })) {
    std::fprintf(stderr, "%s: %s\n", kCaption, text.c_str());
    return;
  }
  showing->changed.wait(g, [&] { return showing->closed; });
}

}  // namespace selvary::desktop
