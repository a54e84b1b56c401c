#include "platform/linux/autostart_entry.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "platform/linux/write_if_changed.h"
#include "platform/linux/xdg_dirs.h"

namespace selvary {

namespace {

constexpr const char* kGroup = "Desktop Entry";
// Runs the program when a launcher cannot be given its path as it is.
constexpr const char* kShell = "/bin/sh";

bool isUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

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

// Whether a launcher runs the path when it is written as itself. GLib looks
// up an Exec line's first word before it reads "%%" as "%", so a "%" in the
// path makes it refuse the entry; a desktop entry holds only UTF-8; and env,
// the menu entry's first word, reads any word with "=" as a variable.
bool launchersTakeAsIs(const std::string& path) {
  return isUtf8(path) && path.find_first_of("%=") == std::string::npos;
}

// A byte that may stand for itself in a printf format between single quotes
// ("-" is left out: a format starting with it would read as an option).
bool plainByte(char c) {
  return g_ascii_isalnum(c) || c == '/' || c == '.' || c == '_';
}

// A shell script that runs the program with args: the path is spelled in
// printf's octal escapes, so the entry itself is plain ASCII whatever bytes
// the path holds. The "_" keeps a trailing line break from the command
// substitution, which would drop it.
std::string launchScript(const std::string& program, const std::string& args) {
  std::string format;
  for (char c : program) {
    if (plainByte(c)) {
      format += c;
    } else {
      char octal[8];
      g_snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
      format += octal;
    }
  }
  std::string script = "p=$(printf '" + format + "_'); exec \"${p%_}\"";
  if (!args.empty()) script += " " + args;
  return script;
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

std::string execCommand(const std::string& program, const std::string& args) {
  if (launchersTakeAsIs(program)) return execQuote(program) + (args.empty() ? "" : " " + args);
  return std::string(kShell) + " -c " + execQuote(launchScript(program, args));
}

std::string autostartEntry(const std::string& program, const std::string& icon) {
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Venrald Selvary\n"
      "Exec=" + execCommand(program, "") + "\n";
  // Once the program is gone (its package removed, its data folder deleted),
  // the session skips the entry instead of failing to start it. TryExec is a
  // plain string, so only a path that is not UTF-8 cannot be named there.
  if (isUtf8(program)) text += "TryExec=" + stringValue(program) + "\n";
  if (!icon.empty() && isUtf8(icon)) text += "Icon=" + stringValue(icon) + "\n";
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

void writeAutostartEntry(const std::string& program, const std::string& icon) {
  std::string path = autostartPath();
  // Turned off in the session's settings: that choice outlives every start.
  if (disabledByUser(path)) return;
  writeIfChanged(path, autostartEntry(program, icon));
}

void removeAutostartEntry() { g_unlink(autostartPath().c_str()); }

}  // namespace selvary
