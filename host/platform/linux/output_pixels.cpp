#include "output_pixels.h"

#include <gdk/gdkwayland.h>
#include <wayland-client.h>

#include <cstring>
#include <memory>

namespace selvary::desktop {
namespace {

// wl_output version 2 adds "done", 4 the connector's name; nothing newer is
// needed.
constexpr uint32_t kOutputVersion = 4;
constexpr uint32_t kNameVersion = 4;

struct Output {
  wl_output* proxy = nullptr;
  int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  OutputPixels seen;
  int modeWidth = 0, modeHeight = 0;
};

void onGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t transform) {
  auto* o = static_cast<Output*>(data);
  o->seen.x = x;
  o->seen.y = y;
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

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, wl_output_interface.name) != 0) return;
  auto* outputs = static_cast<std::vector<std::unique_ptr<Output>>*>(data);
  auto o = std::make_unique<Output>();
  uint32_t bound = version < kOutputVersion ? version : kOutputVersion;
  o->proxy = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, bound));
  wl_output_add_listener(o->proxy, &kOutputListener, o.get());
  outputs->push_back(std::move(o));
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
  std::vector<std::unique_ptr<Output>> outputs;
  wl_registry_add_listener(registry, &kRegistryListener, &outputs);
  // The first round trip brings the globals, the second each output's state.
  wl_display_roundtrip_queue(wl, queue);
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
  for (const auto& o : outputs) wl_output_destroy(o->proxy);
  wl_registry_destroy(registry);
  wl_proxy_wrapper_destroy(wrapped);
  wl_event_queue_destroy(queue);
  return out;
}

const OutputPixels* outputOf(const std::vector<OutputPixels>& outputs, GdkMonitor* monitor, int index, int count) {
  // GDK makes a monitor for each output in the order the registry announces
  // them, the order they are listed here: with as many of each, the index
  // tells. wlroots compositors (sway) place every output at 0,0 in its own
  // description, so a position alone cannot.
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
