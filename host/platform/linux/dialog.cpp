#include <gtk/gtk.h>

#include <cstdio>

#include "platform/message.h"
#include "platform/ui_thread.h"

namespace selvary::desktop {
namespace {

// The program's icon in the hicolor theme, where the program and its package
// put it. Without one, a desktop that finds no menu entry for the window
// (remove has just deleted it) draws a generic icon.
constexpr const char* kIconName = "org.venrald.Selvary";

}  // namespace

void message(const std::string& text) {
  if (!gdk_display_get_default()) {
    std::fprintf(stderr, "Venrald Selvary: %s\n", text.c_str());
    return;
  }
  dispatchAndWait([&] {
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Venrald Selvary");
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
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
}

}  // namespace selvary::desktop
