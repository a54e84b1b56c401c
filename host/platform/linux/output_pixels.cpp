#include "output_pixels.h"

#include <gdk/gdkwayland.h>
#include <wayland-client.h>

#include <cstring>
#include <vector>

namespace selvary::desktop {
namespace {

// wl_output version 2 adds "done"; nothing newer is needed.
constexpr uint32_t kOutputVersion = 2;

struct Output {
  wl_output* proxy = nullptr;
  int x = 0, y = 0;
  int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  int width = 0, height = 0;
};

void onGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t transform) {
  auto* o = static_cast<Output*>(data);
  o->x = x;
  o->y = y;
  o->transform = transform;
}

void onMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  auto* o = static_cast<Output*>(data);
  o->width = width;
  o->height = height;
}

void onDone(void*, wl_output*) {}
void onScale(void*, wl_output*, int32_t) {}

// Assigned one by one: newer headers add members (name, description) that
// version 2 never calls.
wl_output_listener outputListener() {
  wl_output_listener l{};
  l.geometry = onGeometry;
  l.mode = onMode;
  l.done = onDone;
  l.scale = onScale;
  return l;
}
const wl_output_listener kOutputListener = outputListener();

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, wl_output_interface.name) != 0) return;
  auto* outputs = static_cast<std::vector<Output*>*>(data);
  auto* o = new Output;
  o->proxy = static_cast<wl_output*>(
      wl_registry_bind(registry, name, &wl_output_interface, version < kOutputVersion ? version : kOutputVersion));
  wl_output_add_listener(o->proxy, &kOutputListener, o);
  outputs->push_back(o);
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

}  // namespace

bool outputPixels(GdkDisplay* display, GdkMonitor* monitor, int& width, int& height) {
  if (!GDK_IS_WAYLAND_DISPLAY(display)) return false;
  wl_display* wl = gdk_wayland_display_get_wl_display(display);
  // A queue of our own, so GDK's events are neither taken nor dispatched here.
  wl_event_queue* queue = wl_display_create_queue(wl);
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(wl));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
  wl_registry* registry = wl_display_get_registry(wrapped);
  std::vector<Output*> outputs;
  wl_registry_add_listener(registry, &kRegistryListener, &outputs);
  // The first round trip brings the globals, the second each output's state.
  wl_display_roundtrip_queue(wl, queue);
  wl_display_roundtrip_queue(wl, queue);

  GdkRectangle at;
  gdk_monitor_get_geometry(monitor, &at);
  const Output* chosen = nullptr;
  for (const Output* o : outputs) {
    if (o->width > 0 && o->x == at.x && o->y == at.y) chosen = o;
  }
  // One output and nothing to tell them apart by: it is the one.
  if (!chosen && outputs.size() == 1 && outputs[0]->width > 0) chosen = outputs[0];
  bool found = chosen != nullptr;
  if (found) {
    // Odd transforms turn the output a quarter: the mode's sides swap.
    bool turned = chosen->transform % 2 == 1;
    width = turned ? chosen->height : chosen->width;
    height = turned ? chosen->width : chosen->height;
  }
  for (Output* o : outputs) {
    wl_output_destroy(o->proxy);
    delete o;
  }
  wl_registry_destroy(registry);
  wl_proxy_wrapper_destroy(wrapped);
  wl_event_queue_destroy(queue);
  return found;
}

}  // namespace selvary::desktop
