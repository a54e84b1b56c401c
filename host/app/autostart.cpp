#include "app/autostart.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "app/write_if_changed.h"
#include "core/refresh.h"

namespace selvary {

namespace {

constexpr const char* kGroup = "Desktop Entry";

// A plain string value of a desktop entry: only the string escapes apply.
std::string stringValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string execQuote(const std::string& arg) {
  // First the Exec quoting rule, then field codes.
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // Then the string escapes that a reader of the file undoes first.
  return stringValue(quoted);
}

std::string autostartEntry(const std::string& program, const std::string& icon) {
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Venrald Selvary\n"
      "Exec=" + execQuote(program) + "\n"
      // Once the program is gone (its package removed, its data folder
      // deleted), the session skips the entry instead of failing to start it.
      "TryExec=" + stringValue(program) + "\n";
  if (!icon.empty()) text += "Icon=" + stringValue(icon) + "\n";
  return text;
}

std::string autostartPath() {
  // Read afresh on each call (GLib caches its own answer for the process,
  // and takes a relative HOME as it is).
  return configHome() + "/autostart/" + kAutostartName;
}

bool disabledByUser(const std::string& path) {
  GKeyFile* kf = g_key_file_new();
  bool disabled = false;
  if (g_key_file_load_from_file(kf, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
    GError* error = nullptr;
    disabled = g_key_file_get_boolean(kf, kGroup, "Hidden", &error);
    g_clear_error(&error);
    gboolean enabled = g_key_file_get_boolean(kf, kGroup, "X-GNOME-Autostart-enabled", &error);
    if (!error && !enabled) disabled = true;
    g_clear_error(&error);
  }
  g_key_file_free(kf);
  return disabled;
}

void writeAutostart(const std::string& program, const std::string& icon) {
  std::string path = autostartPath();
  // Turned off in the session's settings: that choice outlives every start.
  if (disabledByUser(path)) return;
  writeIfChanged(path, autostartEntry(program, icon));
}

void removeAutostart() { g_unlink(autostartPath().c_str()); }

}  // namespace selvary
