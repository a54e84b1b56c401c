#include "app/autostart.h"

#include <glib.h>
#include <glib/gstdio.h>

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
  std::string path = autostartPath();
  gchar* dir = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(dir, 0755);
  g_free(dir);
  std::string text = autostartEntry(program, icon);
  // Every start confirms the entry; an unchanged one is left untouched.
  gchar* old = nullptr;
  gsize oldSize = 0;
  if (g_file_get_contents(path.c_str(), &old, &oldSize, nullptr)) {
    bool same = std::string(old, oldSize) == text;
    g_free(old);
    if (same) return;
  }
  // Written beside and renamed, so a session that starts meanwhile never reads
  // half an entry.
  g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr);
}

void removeAutostart() { g_unlink(autostartPath().c_str()); }

}  // namespace selvary
