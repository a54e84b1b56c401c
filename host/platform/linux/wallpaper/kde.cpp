// KDE Plasma 5 and 6: a script run by plasmashell sets the picture on every
// desktop; the lock screen keeps its own picture in kscreenlockerrc.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gsettings_keys.h"
#include "setters.h"

namespace selvary::wallpaper {
namespace {

constexpr const char* kService = "org.kde.plasmashell";
constexpr const char* kPath = "/PlasmaShell";
constexpr const char* kInterface = "org.kde.PlasmaShell";
// At login the program may start before plasmashell owns its name.
constexpr int kShellWaitMs = 30000;
constexpr int kShellPollMs = 250;
constexpr int kScriptTimeoutMs = 20000;
// The script prints this and the number of desktops it set.
constexpr const char* kCountMark = "selvary-desktops:";

constexpr const char* kLockFile = "kscreenlockerrc";
// KConfig writes a nested group as one header line of bracketed names, which
// GKeyFile refuses as a group name; the file is edited line by line instead.
constexpr const char* kLockGroup = "[Greeter][Wallpaper][org.kde.image][General]";
constexpr const char* kLockKey = "Image=";

// The script's text around the picture's URI. FillMode 2 is Plasma's
// "Scaled and Cropped" (Qt::KeepAspectRatioByExpanding).
// Each desktop containment gets the picture of the monitor at its screen's
// place (plasmashell numbers screens its own way; their geometry is what
// both sides agree on), the first picture when no monitor is there.
constexpr const char* kScriptHead = "var images = [";
constexpr const char* kScriptBody = R"(];
var count = 0;
desktops().forEach(function (d) {
  var at = d.screen >= 0 ? screenGeometry(d.screen) : null;
  var image = images[0].image;
  images.forEach(function (i) {
    if (at && at.x == i.x && at.y == i.y) image = i.image;
  });
  d.wallpaperPlugin = "org.kde.image";
  d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
  d.writeConfig("Image", image);
  d.writeConfig("FillMode", 2);
  count++;
});
print(")";
constexpr const char* kScriptTail = R"(" + count);
)";

// Waits only the first time: later, a shell that is not there is gone.
bool waitForShell() {
  static bool waited = false;
  if (waited) return busNameOwned(kService);
  waited = true;
  for (int ms = 0; ms < kShellWaitMs; ms += kShellPollMs) {
    if (busNameOwned(kService)) return true;
    g_usleep(kShellPollMs * 1000);
  }
  return busNameOwned(kService);
}

// Sets the key in its group, keeping every other line of the file as it is.
// The URI is percent-encoded ASCII: nothing in it needs KConfig's escapes.
void setLockScreen(const std::string& uri) {
  gchar* file = g_build_filename(g_get_user_config_dir(), kLockFile, nullptr);
  gchar* text = nullptr;
  g_file_get_contents(file, &text, nullptr, nullptr);
  std::istringstream in(text ? text : "");
  g_free(text);
  std::string out, line, setting = std::string(kLockKey) + uri;
  bool inGroup = false, done = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      if (inGroup && !done) out += setting + "\n", done = true;
      inGroup = line == kLockGroup;
    } else if (inGroup && line.starts_with(kLockKey)) {
      if (done) continue;
      line = setting, done = true;
    }
    out += line + "\n";
  }
  if (!done) {
    if (!inGroup) out += std::string(out.empty() ? "" : "\n") + kLockGroup + "\n";
    out += setting + "\n";
  }
  g_file_set_contents(file, out.c_str(), -1, nullptr);
  g_free(file);
}

}  // namespace

// A JavaScript string literal holding the text exactly: everything outside
// printable ASCII, and the quote and backslash, as escapes.
std::string jsString(const std::string& text) {
  std::string out = "\"";
  const gchar* p = text.c_str();
  while (*p) {
    gunichar c = g_utf8_get_char(p);
    p = g_utf8_next_char(p);
    char buf[16];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else if (c < 0x10000) {
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      c -= 0x10000;
      std::snprintf(buf, sizeof buf, "\\u%04x\\u%04x", 0xd800 + (c >> 10), 0xdc00 + (c & 0x3ff));
      out += buf;
    }
  }
  return out + "\"";
}

WallpaperResult setKde(const std::string& path) { return setKdeMonitors({{"", 0, 0, path}}); }

WallpaperResult setKdeMonitors(const std::vector<MonitorPicture>& pictures) {
  std::string images;
  std::string uri;
  for (const MonitorPicture& p : pictures) {
    std::string u = fileUri(p.path);
    if (u.empty()) return {false, "", "the picture's path cannot be made into a file URI"};
    if (uri.empty()) uri = u;
    images += (images.empty() ? "" : ", ") + std::string("{x: ") + std::to_string(p.x) +
              ", y: " + std::to_string(p.y) + ", image: " + jsString(u) + "}";
  }
  if (uri.empty()) return {false, "", "there is no picture to set"};
  if (!waitForShell()) return {false, "", "plasmashell is not running"};
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return {false, "", "no session bus"};
  std::string script = kScriptHead + images + kScriptBody + kCountMark + kScriptTail;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, kService, kPath, kInterface, "evaluateScript",
                                                g_variant_new("(s)", script.c_str()), G_VARIANT_TYPE("(s)"),
                                                G_DBUS_CALL_FLAGS_NONE, kScriptTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    std::string why = std::string("plasmashell refused the script: ") + (error ? error->message : "no answer");
    if (error) g_error_free(error);
    return {false, "", why};
  }
  const gchar* printed = nullptr;
  g_variant_get(reply, "(&s)", &printed);
  std::string output = printed;
  g_variant_unref(reply);
  // plasmashell answers with what the script printed.
  std::size_t mark = output.find(kCountMark);
  if (mark != std::string::npos && std::atoi(output.c_str() + mark + std::string(kCountMark).size()) == 0)
    return {false, "", "plasmashell has no desktop to set"};
  setLockScreen(uri);
  return {true, "", ""};
}

}  // namespace selvary::wallpaper
