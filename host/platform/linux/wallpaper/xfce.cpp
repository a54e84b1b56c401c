// Xfce: the xfce4-desktop channel of xfconf, spoken to over D-Bus. xfdesktop
// keeps one backdrop per monitor and workspace and follows changes at once.
#include <gdk/gdk.h>
#include <gio/gio.h>

#include <map>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include "setters.h"

namespace selvary::wallpaper {
namespace {

constexpr const char* kService = "org.xfce.Xfconf";
constexpr const char* kPath = "/org/xfce/Xfconf";
constexpr const char* kInterface = "org.xfce.Xfconf";
constexpr const char* kChannel = "xfce4-desktop";
constexpr const char* kBackdrop = "/backdrop";
constexpr const char* kImageSuffix = "/last-image";
constexpr const char* kStyleSuffix = "/image-style";
// xfdesktop's "zoomed": cover the screen, keep proportions.
constexpr gint32 kZoomed = 5;
constexpr int kTimeoutMs = 10000;

GVariant* call(GDBusConnection* bus, const char* method, GVariant* params, const char* replyType, GError** error) {
  return g_dbus_connection_call_sync(bus, kService, kPath, kInterface, method, params, G_VARIANT_TYPE(replyType),
                                     G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, error);
}

std::string takeMessage(GError* error) {
  std::string m = error ? error->message : "no answer";
  if (error) g_error_free(error);
  return m;
}

// Each property folder (".../workspaceN") that holds a backdrop now.
std::set<std::string> existingBackdrops(GDBusConnection* bus, std::string& why) {
  std::set<std::string> out;
  GError* error = nullptr;
  GVariant* reply = call(bus, "GetAllProperties", g_variant_new("(ss)", kChannel, kBackdrop), "(a{sv})", &error);
  if (!reply) {
    // A channel with nothing under the folder answers with an error too.
    if (error && g_dbus_error_is_remote_error(error)) {
      gchar* remote = g_dbus_error_get_remote_error(error);
      bool unknownProperty = g_str_has_prefix(remote, "org.xfce.Xfconf.Error");
      g_free(remote);
      if (unknownProperty) {
        g_error_free(error);
        return out;
      }
    }
    why = "xfconf did not answer: " + takeMessage(error);
    return out;
  }
  GVariantIter* props;
  g_variant_get(reply, "(a{sv})", &props);
  const gchar* name;
  GVariant* value;
  while (g_variant_iter_next(props, "{&sv}", &name, &value)) {
    std::string n = name;
    std::string suffix = kImageSuffix;
    if (n.size() > suffix.size() && n.ends_with(suffix)) out.insert(n.substr(0, n.size() - suffix.size()));
    g_variant_unref(value);
  }
  g_variant_iter_free(props);
  g_variant_unref(reply);
  return out;
}

// The folders xfdesktop reads for the monitors connected now, on the first
// workspace: what it would create itself on its first start. It names a
// monitor after its output ("monitorHDMI-1"); GDK gives that name as the
// monitor's model on X11 and Wayland alike.
std::set<std::string> currentMonitorBackdrops() {
  std::set<std::string> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    const char* model = gdk_monitor_get_model(gdk_display_get_monitor(display, i));
    if (model && *model) out.insert(std::string(kBackdrop) + "/screen0/monitor" + model + "/workspace0");
  }
  return out;
}

bool setProperty(GDBusConnection* bus, const std::string& property, GVariant* value, std::string& why) {
  GError* error = nullptr;
  GVariant* reply =
      call(bus, "SetProperty", g_variant_new("(ssv)", kChannel, property.c_str(), value), "()", &error);
  if (!reply) {
    why = "xfconf refused " + property + ": " + takeMessage(error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

std::string getString(GDBusConnection* bus, const std::string& property) {
  GVariant* reply = call(bus, "GetProperty", g_variant_new("(ss)", kChannel, property.c_str()), "(v)", nullptr);
  if (!reply) return "";
  GVariant* value;
  g_variant_get(reply, "(v)", &value);
  std::string out = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "";
  g_variant_unref(value);
  g_variant_unref(reply);
  return out;
}

std::string absoluteUtf8(const std::string& path, std::string& why) {
  if (!g_utf8_validate(path.c_str(), -1, nullptr)) {
    why = "xfconf takes only UTF-8 paths";
    return "";
  }
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  std::string full = absolute;
  g_free(absolute);
  return full;
}

// Sets each backdrop folder to its picture, then reads every one back.
WallpaperResult setBackdrops(GDBusConnection* bus, const std::map<std::string, std::string>& pictures,
                             std::string why) {
  if (why.empty() && pictures.empty()) why = "no monitor was found to give a backdrop";
  for (const auto& [b, full] : pictures) {
    if (!why.empty()) break;
    // The style first, so xfdesktop draws the new picture zoomed at once.
    if (!setProperty(bus, b + kStyleSuffix, g_variant_new_int32(kZoomed), why)) break;
    setProperty(bus, b + kImageSuffix, g_variant_new_string(full.c_str()), why);
  }
  for (const auto& [b, full] : pictures) {
    if (!why.empty()) break;
    if (getString(bus, b + kImageSuffix) != full) why = "xfconf did not keep " + b + kImageSuffix;
  }
  g_object_unref(bus);
  if (!why.empty()) return {false, "", why};
  return {true, "", ""};
}

std::string monitorFolder(const std::string& name) { return std::string(kBackdrop) + "/screen0/monitor" + name + "/"; }

}  // namespace

WallpaperResult setXfce(const std::string& path) {
  std::string why;
  std::string full = absoluteUtf8(path, why);
  if (!why.empty()) return {false, "", why};
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return {false, "", "no session bus"};
  std::set<std::string> backdrops = existingBackdrops(bus, why);
  if (why.empty() && backdrops.empty()) backdrops = currentMonitorBackdrops();
  std::map<std::string, std::string> pictures;
  for (const std::string& b : backdrops) pictures[b] = full;
  return setBackdrops(bus, pictures, why);
}

// Each monitor's backdrops (every workspace) get its own picture, a monitor
// without one yet gets one on the first workspace, and backdrops of
// monitors not connected now (or of older xfdesktop's numbered monitors)
// get the first monitor's.
WallpaperResult setXfceMonitors(const std::vector<MonitorPicture>& monitors) {
  std::string why;
  std::vector<std::pair<std::string, std::string>> wanted;  // folder, picture
  for (const MonitorPicture& m : monitors) {
    std::string full = absoluteUtf8(m.path, why);
    if (!why.empty()) return {false, "", why};
    if (m.monitor.empty() || m.monitor.find('/') != std::string::npos)
      return {false, "", "a monitor has no name xfconf can take"};
    wanted.emplace_back(monitorFolder(m.monitor), full);
  }
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return {false, "", "no session bus"};
  std::set<std::string> backdrops = existingBackdrops(bus, why);
  std::map<std::string, std::string> pictures;
  for (const auto& [folder, full] : wanted) {
    bool found = false;
    for (const std::string& b : backdrops) {
      if ((b + "/").starts_with(folder)) pictures[b] = full, found = true;
    }
    if (!found) pictures[folder + "workspace0"] = full;
  }
  for (const std::string& b : backdrops) pictures.emplace(b, wanted[0].second);
  return setBackdrops(bus, pictures, why);
}

}  // namespace selvary::wallpaper
