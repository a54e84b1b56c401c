#include "output_pixels.h"

#include <gdk/gdkwayland.h>
#include <wayland-client.h>

#include <cstring>
#include <memory>

#include "xdg-output-client.h"

namespace selvary::desktop {
namespace {

// wl_output version 2 adds "done", 3 "release", 4 the connector's name;
// nothing newer is needed.
constexpr uint32_t kOutputVersion = 4;
constexpr uint32_t kNameVersion = 4;
// Version 1 has the logical place and size, all that is read here.
constexpr uint32_t kXdgOutputVersion = 1;

struct Output {
  uint32_t global = 0;  // the registry's name of the output
  uint32_t version = 0;  // as bound
  wl_output* proxy = nullptr;
  zxdg_output_v1* xdg = nullptr;
  int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  OutputPixels seen;
  int modeWidth = 0, modeHeight = 0;
};

// The outputs as a registry of the program's own sees them, on a queue of its
// own, kept for the life of the connection and brought up to date at each
// read. A registry made per read would never end: wl_registry has no
// destructor request, so the compositor keeps it, and each output bound
// through it, and sends them every change from then on. What is bound is
// bound once and released when the output goes.
struct Watch {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  wl_display* wrapped = nullptr;
  wl_registry* registry = nullptr;
  zxdg_output_manager_v1* xdgManager = nullptr;
  uint32_t xdgManagerGlobal = 0;
  std::vector<std::unique_ptr<Output>> outputs;  // in the order the registry announced them
  bool bound = false;  // an output was bound since the last read
};

void onGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t transform) {
  auto* o = static_cast<Output*>(data);
  // The xdg-output place, where there is one, is the place in the layout.
  if (!o->seen.placed) {
    o->seen.x = x;
    o->seen.y = y;
  }
  o->transform = transform;
}

void onMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  auto* o = static_cast<Output*>(data);
  o->modeWidth = width;
  o->modeHeight = height;
}

void onName(void* data, wl_output*, const char* name) { static_cast<Output*>(data)->seen.name = name ? name : ""; }

void onDone(void*, wl_output*) {}
void onScale(void*, wl_output*, int32_t) {}
void onDescription(void*, wl_output*, const char*) {}

// Assigned one by one: newer headers may add members that version 4 never
// calls.
wl_output_listener outputListener() {
  wl_output_listener l{};
  l.geometry = onGeometry;
  l.mode = onMode;
  l.done = onDone;
  l.scale = onScale;
  l.name = onName;
  l.description = onDescription;
  return l;
}
const wl_output_listener kOutputListener = outputListener();

void onLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* o = static_cast<Output*>(data);
  o->seen.x = x;
  o->seen.y = y;
  o->seen.placed = true;
}

void onLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* o = static_cast<Output*>(data);
  o->seen.logicalWidth = width;
  o->seen.logicalHeight = height;
}

void onXdgDone(void*, zxdg_output_v1*) {}
void onXdgName(void*, zxdg_output_v1*, const char*) {}
void onXdgDescription(void*, zxdg_output_v1*, const char*) {}

zxdg_output_v1_listener xdgOutputListener() {
  zxdg_output_v1_listener l{};
  l.logical_position = onLogicalPosition;
  l.logical_size = onLogicalSize;
  l.done = onXdgDone;
  l.name = onXdgName;
  l.description = onXdgDescription;
  return l;
}
const zxdg_output_v1_listener kXdgOutputListener = xdgOutputListener();

// Tells the compositor that the program is done with the output; before
// version 3 there is no such request, and only the proxy can go.
void release(Output& o) {
  if (o.xdg) zxdg_output_v1_destroy(o.xdg);
  if (o.version >= WL_OUTPUT_RELEASE_SINCE_VERSION) wl_output_release(o.proxy);
  else wl_output_destroy(o.proxy);
}

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* watch = static_cast<Watch*>(data);
  if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    if (watch->xdgManager) return;
    watch->xdgManager = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, kXdgOutputVersion));
    watch->xdgManagerGlobal = name;
    return;
  }
  if (std::strcmp(interface, wl_output_interface.name) != 0) return;
  auto o = std::make_unique<Output>();
  o->global = name;
  o->version = version < kOutputVersion ? version : kOutputVersion;
  o->proxy = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, o->version));
  wl_output_add_listener(o->proxy, &kOutputListener, o.get());
  watch->outputs.push_back(std::move(o));
  watch->bound = true;
}

void onGlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* watch = static_cast<Watch*>(data);
  if (watch->xdgManager && name == watch->xdgManagerGlobal) {
    zxdg_output_manager_v1_destroy(watch->xdgManager);
    watch->xdgManager = nullptr;
    return;
  }
  std::erase_if(watch->outputs, [name](const std::unique_ptr<Output>& o) {
    if (o->global != name) return false;
    release(*o);
    return true;
  });
}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

// The watch of the display's connection, made at the first read; UI thread
// only, like every GDK call.
Watch& watchOf(wl_display* display) {
  static Watch* watch = nullptr;
  if (watch && watch->display == display) return *watch;
  // GDK opens one display for the life of the program: a watch of an older
  // connection is not used again, and is left as it is.
  watch = new Watch;
  watch->display = display;
  watch->queue = wl_display_create_queue(display);
  watch->wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(watch->wrapped), watch->queue);
  watch->registry = wl_display_get_registry(watch->wrapped);
  wl_registry_add_listener(watch->registry, &kRegistryListener, watch);
  return *watch;
}

}  // namespace

std::vector<OutputPixels> waylandOutputs(GdkDisplay* display) {
  std::vector<OutputPixels> out;
  if (!GDK_IS_WAYLAND_DISPLAY(display)) return out;
  static_assert(kNameVersion <= kOutputVersion);
  Watch& watch = watchOf(gdk_wayland_display_get_wl_display(display));
  // The first round trip brings what changed since the last read (outputs
  // added or gone, modes and places); outputs bound by it send their state,
  // and their xdg-output its place, in the second.
  watch.bound = false;
  wl_display_roundtrip_queue(watch.display, watch.queue);
  bool asked = watch.bound;
  if (watch.xdgManager) {
    for (const auto& o : watch.outputs) {
      if (o->xdg) continue;
      o->xdg = zxdg_output_manager_v1_get_xdg_output(watch.xdgManager, o->proxy);
      zxdg_output_v1_add_listener(o->xdg, &kXdgOutputListener, o.get());
      asked = true;
    }
  }
  if (asked) wl_display_roundtrip_queue(watch.display, watch.queue);

  for (const auto& o : watch.outputs) {
    if (o->modeWidth <= 0 || o->modeHeight <= 0) continue;
    OutputPixels p = o->seen;
    // Odd transforms turn the output a quarter: the mode's sides swap.
    p.quarterTurns = o->transform % 4;
    bool turned = o->transform % 2 == 1;
    p.width = turned ? o->modeHeight : o->modeWidth;
    p.height = turned ? o->modeWidth : o->modeHeight;
    out.push_back(p);
  }
  return out;
}

const OutputPixels* outputOf(const std::vector<OutputPixels>& outputs, GdkMonitor* monitor, int index, int count) {
  // GDK makes a monitor for each output in the order the registry announces
  // them, the order they are listed here: with as many of each, the index
  // tells. Compositors without xdg-output give every output the place 0,0
  // (wlroots), so a position alone cannot.
  if (static_cast<int>(outputs.size()) == count && index < count) return &outputs[index];
  GdkRectangle at;
  gdk_monitor_get_geometry(monitor, &at);
  for (const OutputPixels& o : outputs) {
    if (o.x == at.x && o.y == at.y) return &o;
  }
  // One output and nothing to tell them apart by: it is the one.
  if (outputs.size() == 1) return &outputs[0];
  return nullptr;
}

}  // namespace selvary::desktop
