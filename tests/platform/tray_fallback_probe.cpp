// Makes the tray icon where no tray host takes it, so that the indicator
// library falls back to a GtkStatusIcon, and ends once that icon is made and
// its first changes are handled. Run under valgrind by CTest: the fallback's
// own reads of GTK's icon theme are what is checked.
//
// usage: tray_fallback_probe ICON_FOLDER
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>

#include "platform/tray.h"

namespace {

bool trayWindowMade() {
  GList* windows = gtk_window_list_toplevels();
  bool made = false;
  for (GList* w = windows; w && !made; w = w->next) made = g_strcmp0(G_OBJECT_TYPE_NAME(w->data), "GtkTrayIcon") == 0;
  g_list_free(windows);
  return made;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "usage: tray_fallback_probe ICON_FOLDER (with a display)\n");
    return 2;
  }
  auto tray = selvary::desktop::Tray::create(argv[1], "Selvary", {{false, "Row", "", true, 0}}, [](int) {});
  // Wakes the loop below now and then, so that its limit is seen to pass.
  g_timeout_add_seconds(1, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  // The library makes the fallback icon a moment after it finds no host on
  // the bus; on X11 GTK gives a status icon a tray window of its own.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!trayWindowMade()) {
    if (std::chrono::steady_clock::now() > end) {
      std::fprintf(stderr, "no fallback icon was made within 60 s\n");
      return 3;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  std::printf("fallback icon made\n");
  return 0;
}
