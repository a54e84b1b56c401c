#include "platform/tray.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <atomic>

#include "platform/linux/icons.h"
#include "platform/ui_thread.h"

namespace selvary::desktop {

// Names the item's object on the bus (/org/ayatana/NotificationItem/venrald_selvary).
constexpr const char* kIndicatorId = "venrald-selvary";

struct Tray::Impl {
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  std::function<void(int)> onClick;
  std::vector<std::pair<Impl*, int>> slots;
  std::atomic<bool> quitting{false};
};

namespace {

// Workaround: when no tray host takes the item, the indicator library falls
// back to a GtkStatusIcon. On Wayland that icon has no XEmbed tray and no
// widget of its own, and GTK then asserts `gtk_widget_get_scale_factor:
// assertion 'GTK_IS_WIDGET (widget)' failed` as it sizes the icon, a moment
// after start. The fallback can never show there, so it is not made; the
// program's window and menu entry stand in for the icon. Can go when the
// library leaves the fallback out on displays other than X11.
void noFallbackOnWayland(AppIndicator* indicator) {
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) APP_INDICATOR_GET_CLASS(indicator)->fallback = nullptr;
#else
  (void)indicator;
#endif
}

// Workaround: when the indicator library falls back to a GtkStatusIcon (X11,
// no tray host), it looks for its icon folder in the default icon theme's
// search path and, when the folder is not there, reads on past the end of the
// list until it meets a word that is not zero; with AddressSanitizer's heap
// that ran into unmapped memory and ended the program. Found in the list, it
// stops there. Can go when the library ends that search at the list's end.
void iconPlaceInTheme(const std::string& iconPlace) {
  if (iconPlace.empty() || !gdk_screen_get_default()) return;
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  gchar** path = nullptr;
  gint count = 0;
  gtk_icon_theme_get_search_path(theme, &path, &count);
  bool there = false;
  for (gint i = 0; i < count && !there; ++i) there = iconPlace == path[i];
  g_strfreev(path);
  if (!there) gtk_icon_theme_append_search_path(theme, iconPlace.c_str());
}

void onActivate(GtkMenuItem*, gpointer data) {
  auto* slot = static_cast<std::pair<Tray::Impl*, int>*>(data);
  slot->first->onClick(slot->second);
}

}  // namespace

// The tray takes the icon by its name in an icon theme; placeIcons writes it
// under iconPlace as hicolor/NxN/apps/<icon name>.png.
std::unique_ptr<Tray> Tray::create(const std::string& iconPlace, const std::string& tooltip,
                                   const std::vector<TrayRow>& rows, std::function<void(int id)> onClick) {
  auto impl = std::make_unique<Impl>();
  impl->onClick = std::move(onClick);
  impl->slots.reserve(rows.size());  // the signal handlers keep pointers into it

  iconPlaceInTheme(iconPlace);
  impl->indicator = app_indicator_new_with_path(kIndicatorId, kIconName,
                                                APP_INDICATOR_CATEGORY_APPLICATION_STATUS, iconPlace.c_str());
  app_indicator_set_title(impl->indicator, tooltip.c_str());
  noFallbackOnWayland(impl->indicator);

  impl->menu = gtk_menu_new();
  for (const TrayRow& row : rows) {
    GtkWidget* item;
    if (row.separator) {
      item = gtk_separator_menu_item_new();
    } else {
      item = gtk_menu_item_new_with_label(row.title.c_str());
      if (!row.hover.empty()) gtk_widget_set_tooltip_text(item, row.hover.c_str());
      gtk_widget_set_sensitive(item, row.enabled);
      if (row.enabled && row.id >= 0) {
        impl->slots.emplace_back(impl.get(), row.id);
        g_signal_connect(item, "activate", G_CALLBACK(onActivate), &impl->slots.back());
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(impl->menu), item);
  }
  gtk_widget_show_all(impl->menu);
  app_indicator_set_menu(impl->indicator, GTK_MENU(impl->menu));
  app_indicator_set_status(impl->indicator, APP_INDICATOR_STATUS_ACTIVE);
  return std::unique_ptr<Tray>(new Tray(std::move(impl)));
}

Tray::Tray(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Tray::~Tray() {
  if (impl_->indicator) g_object_unref(impl_->indicator);
}

bool Tray::shown() const {
  gboolean connected = FALSE;
  g_object_get(impl_->indicator, "connected", &connected, nullptr);
  return connected;
}

void Tray::quit() {
  if (impl_->quitting.exchange(true)) return;
  AppIndicator* indicator = impl_->indicator;
  dispatch([indicator] { app_indicator_set_status(indicator, APP_INDICATOR_STATUS_PASSIVE); });
}

}  // namespace selvary::desktop
