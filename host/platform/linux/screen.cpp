#include <gtk/gtk.h>

#include <atomic>
#include <cstdint>

#include "desktop.h"
#include "output_pixels.h"

namespace selvary::desktop {
namespace {

// Width in the high half, height in the low half: one atomic word, so a reader
// never sees the width of one mode with the height of another.
std::atomic<std::uint64_t> cached{0};

void refresh() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // X servers without a chosen primary output (Xvfb among them) report none,
  // and Wayland has no primary output at all: the first monitor GDK lists
  // (the compositor's first output) stands in.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  int width = 0, height = 0;
  if (!outputPixels(display, monitor, width, height)) {
    // X11: the geometry is in device pixels already (scale 1), or in
    // logical ones with an integer scale.
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    int scale = gdk_monitor_get_scale_factor(monitor);
    width = r.width * scale;
    height = r.height * scale;
  }
  std::uint64_t w = static_cast<std::uint32_t>(width);
  std::uint64_t h = static_cast<std::uint32_t>(height);
  cached.store(w << 32 | h);
}

void onChange() { refresh(); }

}  // namespace

// GDK may only be used on the UI thread, while the refresh cycle asks for the
// size from its own threads: the size is read here, on the UI thread, whenever
// GDK reports a change, and handed out from the cache.
void watchScreen() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  GdkScreen* screen = gdk_display_get_default_screen(display);
  g_signal_connect(screen, "size-changed", G_CALLBACK(onChange), nullptr);
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(onChange), nullptr);
  g_signal_connect(display, "monitor-added", G_CALLBACK(onChange), nullptr);
  g_signal_connect(display, "monitor-removed", G_CALLBACK(onChange), nullptr);
  refresh();
}

void screenSize(int& width, int& height) {
  std::uint64_t v = cached.load();
  width = static_cast<int>(v >> 32);
  height = static_cast<int>(v & 0xFFFFFFFFu);
}

}  // namespace selvary::desktop
