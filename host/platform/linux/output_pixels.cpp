#include "output_pixels.h"

#include <gdk/gdkwayland.h>
#include <wayland-client.h>

#include <cstring>
#include <memory>

#include "xdg-output-client.h"

namespace selvary::desktop {
namespace {

// wl_output version 2 adds "done", 4 the connector's name; nothing newer is
// needed.
constexpr uint32_t kOutputVersion = 4;
constexpr uint32_t kNameVersion = 4;
// Version 1 has the logical place and size, all that is read here.
constexpr uint32_t kXdgOutputVersion = 1;

struct Output {
  wl_output* proxy = nullptr;
  zxdg_output_v1* xdg = nullptr;
  int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  OutputPixels seen;
  int modeWidth = 0, modeHeight = 0;
};

struct Globals {
  std::vector<std::unique_ptr<Output>> outputs;
  zxdg_output_manager_v1* xdgManager = nullptr;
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

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    globals->xdgManager = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, kXdgOutputVersion));
    return;
  }
  if (std::strcmp(interface, wl_output_interface.name) != 0) return;
  auto o = std::make_unique<Output>();
  uint32_t bound = version < kOutputVersion ? version : kOutputVersion;
  o->proxy = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, bound));
  wl_output_add_listener(o->proxy, &kOutputListener, o.get());
  globals->outputs.push_back(std::move(o));
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

}  // namespace

std::vector<OutputPixels> waylandOutputs(GdkDisplay* display) {
  std::vector<OutputPixels> out;
  if (!GDK_IS_WAYLAND_DISPLAY(display)) return out;
  static_assert(kNameVersion <= kOutputVersion);
  wl_display* wl = gdk_wayland_display_get_wl_display(display);
  wl_event_queue* queue = wl_display_create_queue(wl);
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(wl));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
  wl_registry* registry = wl_display_get_registry(wrapped);
  Globals globals;
  std::vector<std::unique_ptr<Output>>& outputs = globals.outputs;
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  // The first round trip brings the globals, the second each output's state
  // and place.
  wl_display_roundtrip_queue(wl, queue);
  if (globals.xdgManager) {
    for (const auto& o : outputs) {
      o->xdg = zxdg_output_manager_v1_get_xdg_output(globals.xdgManager, o->proxy);
      zxdg_output_v1_add_listener(o->xdg, &kXdgOutputListener, o.get());
    }
  }
  wl_display_roundtrip_queue(wl, queue);

  for (const auto& o : outputs) {
    if (o->modeWidth <= 0 || o->modeHeight <= 0) continue;
    OutputPixels p = o->seen;
    // Odd transforms turn the output a quarter: the mode's sides swap.
    p.quarterTurns = o->transform % 4;
    bool turned = o->transform % 2 == 1;
    p.width = turned ? o->modeHeight : o->modeWidth;
    p.height = turned ? o->modeWidth : o->modeHeight;
    out.push_back(p);
  }
  for (const auto& o : outputs) {
    if (o->xdg) zxdg_output_v1_destroy(o->xdg);
    wl_output_destroy(o->proxy);
  }
  if (globals.xdgManager) zxdg_output_manager_v1_destroy(globals.xdgManager);
  wl_registry_destroy(registry);
  wl_proxy_wrapper_destroy(wrapped);
  wl_event_queue_destroy(queue);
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
