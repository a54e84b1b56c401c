#include "app/autostart.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "app/write_if_changed.h"

namespace selvary {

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
  std::string out;
  for (char c : quoted) {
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

std::string autostartEntry(const std::string& program, const std::string& icon) {
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Venrald Selvary\n"
      "Exec=" + execQuote(program) + "\n";
  if (!icon.empty()) {
    // Icon is a plain string value: only the string escapes apply.
    std::string esc;
    for (char c : icon) {
      if (c == '\\') esc += "\\\\";
      else if (c == '\n') esc += "\\n";
      else esc += c;
    }
    text += "Icon=" + esc + "\n";
  }
  return text;
}

std::string autostartPath() {
  // Read afresh on each call (GLib caches its own answer for the process).
  const char* config = g_getenv("XDG_CONFIG_HOME");
  std::string base = config && g_path_is_absolute(config) ? config : std::string(g_get_home_dir()) + "/.config";
  return base + "/autostart/" + kAutostartName;
}

void writeAutostart(const std::string& program, const std::string& icon) {
  writeIfChanged(autostartPath(), autostartEntry(program, icon));
}

void removeAutostart() { g_unlink(autostartPath().c_str()); }

}  // namespace selvary
