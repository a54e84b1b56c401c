#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/screen.h"
#include "output_pixels.h"

namespace selvary::desktop {
namespace {

// Fractional scales come in 120ths (the Wayland protocol's step); a logical
// size rounded to whole pixels (853 for 1280 / 1.5) would otherwise give
// 1.5006.
constexpr double kScaleStep = 120;

// Read on the UI thread, handed out as copies: a few fields for a few lines.
std::mutex cacheLock;
Layout cached;
std::function<void()> changedCallback;

Monitor readMonitor(GdkDisplay* display, int index, const std::vector<OutputPixels>& outputs) {
  GdkMonitor* monitor = gdk_display_get_monitor(display, index);
  Monitor m;
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  m.x = r.x;
  m.y = r.y;
  int logicalWidth = r.width;
  if (const OutputPixels* o = outputOf(outputs, monitor, index, gdk_display_get_n_monitors(display))) {
    m.name = o->name;
    m.width = o->width;
    m.height = o->height;
    m.rotation = o->quarterTurns;
    // GTK 3 on wlroots compositors now and then takes wl_output's 0,0 over
    // the xdg-output place it had; the compositor's own answer, read just
    // now, is the one that holds.
    if (o->placed) {
      m.x = o->x;
      m.y = o->y;
    }
    if (o->logicalWidth > 0) logicalWidth = o->logicalWidth;
  } else {
    // X11: the geometry is in device pixels already (scale 1), or in
    // logical ones with an integer scale.
    int scale = gdk_monitor_get_scale_factor(monitor);
    m.width = r.width * scale;
    m.height = r.height * scale;
  }
  // GDK names a monitor after its output on X11; on Wayland before
  // wl_output 4 this is the model, the best there is.
  if (m.name.empty()) {
    const char* model = gdk_monitor_get_model(monitor);
    m.name = model ? model : "";
  }
  // As the monitor reports it (0 when it does not): judged where it is used.
  m.widthMm = gdk_monitor_get_width_mm(monitor);
  m.heightMm = gdk_monitor_get_height_mm(monitor);
  m.scale = logicalWidth > 0 ? std::round(double(m.width) / logicalWidth * kScaleStep) / kScaleStep : 1;
  return m;
}

Layout readLayout(GdkDisplay* display) {
  Layout layout;
  int n = gdk_display_get_n_monitors(display);
  if (n == 0) return layout;
  std::vector<OutputPixels> outputs = waylandOutputs(display);
  // X servers without a chosen primary output (Xvfb among them) report none,
  // and Wayland has no primary output at all: the first monitor GDK lists
  // (the compositor's first output) stands in.
  GdkMonitor* primaryMonitor = gdk_display_get_primary_monitor(display);
  int primary = 0;
  for (int i = 0; i < n; ++i) {
    if (gdk_display_get_monitor(display, i) == primaryMonitor) primary = i;
  }
  layout.push_back(readMonitor(display, primary, outputs));
  for (int i = 0; i < n; ++i) {
    if (i != primary) layout.push_back(readMonitor(display, i, outputs));
  }
  std::stable_sort(layout.begin() + 1, layout.end(),
                   [](const Monitor& a, const Monitor& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return layout;
}

void refresh() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  Layout now = readLayout(display);
  // Mid-change GDK may list no monitor for a moment: the last layout stands.
  if (now.empty()) return;
  std::function<void()> changed;
  {
    std::lock_guard lock(cacheLock);
    if (now == cached) return;
    bool first = cached.empty();
    cached = std::move(now);
    if (!first) changed = changedCallback;
  }
  if (changed) changed();
}

void onChange() { refresh(); }

// A monitor's own changes (a new mode, place or scale) do not always come
// with a monitors-changed of the screen: on Wayland GTK 3 may only update
// the monitor. The places are read from the compositor itself, so a signal
// here is only a cue to read again.
void watchMonitor(GdkMonitor* monitor) {
  g_signal_connect(monitor, "notify::geometry", G_CALLBACK(onChange), nullptr);
  g_signal_connect(monitor, "notify::scale-factor", G_CALLBACK(onChange), nullptr);
}

void onMonitorAdded(GdkDisplay*, GdkMonitor* monitor, gpointer) {
  watchMonitor(monitor);
  refresh();
}

}  // namespace

// GDK may only be used on the UI thread, while the refresh cycle asks for the
// monitors from its own threads: they are read here, on the UI thread,
// whenever GDK reports a change, and handed out from the cache.
void watchScreen() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  GdkScreen* screen = gdk_display_get_default_screen(display);
  g_signal_connect(screen, "size-changed", G_CALLBACK(onChange), nullptr);
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(onChange), nullptr);
  g_signal_connect(display, "monitor-added", G_CALLBACK(onMonitorAdded), nullptr);
  g_signal_connect(display, "monitor-removed", G_CALLBACK(onChange), nullptr);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) watchMonitor(gdk_display_get_monitor(display, i));
  refresh();
}

void onMonitorsChanged(std::function<void()> changed) {
  std::lock_guard lock(cacheLock);
  changedCallback = std::move(changed);
}

Layout monitors() {
  std::lock_guard lock(cacheLock);
  return cached;
}

void screenSize(int& width, int& height) {
  Layout layout = monitors();
  width = layout.empty() ? 0 : layout[0].width;
  height = layout.empty() ? 0 : layout[0].height;
}

}  // namespace selvary::desktop
