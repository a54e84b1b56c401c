// The program's path in the autostart and menu entries, read as GLib's
// launcher reads them: the key-file parser undoes the string escapes, field
// codes are expanded over the whole Exec line, and GLib's shell-word parser
// splits it. A path that launchers would misread is written as a small
// /bin/sh script that spells it in printf's octal escapes; that script is
// read back here as the shell would run it. The program started must be the
// path, and TryExec and Icon must read back as written.
#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/tray_menu.h"
#include "platform/linux/autostart_entry.h"
#include "platform/linux/menu_entry.h"
#include "check.h"

namespace {

// Field codes as GLib's launcher expands them with no files or links to hand:
// "%%" is a percent sign, any other code is dropped.
std::string expandFieldCodes(const std::string& arg) {
  std::string out;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] != '%') {
      out += arg[i];
    } else if (i + 1 < arg.size()) {
      if (arg[++i] == '%') out += '%';
    }
  }
  return out;
}

// The words a launcher starts for `key` of `group`.
std::vector<std::string> launchWords(GKeyFile* kf, const char* group, const char* key) {
  std::vector<std::string> out;
  gchar* exec = g_key_file_get_string(kf, group, key, nullptr);
  FUZZ_CHECK(exec, "no Exec line read back");
  gint argc = 0;
  gchar** argv = nullptr;
  bool parsed = g_shell_parse_argv(expandFieldCodes(exec).c_str(), &argc, &argv, nullptr);
  g_free(exec);
  FUZZ_CHECK(parsed, "Exec line is no shell words");
  for (gint i = 0; i < argc; ++i) out.push_back(argv[i]);
  g_strfreev(argv);
  return out;
}

std::string readString(GKeyFile* kf, const char* group, const char* key) {
  gchar* value = g_key_file_get_string(kf, group, key, nullptr);
  FUZZ_CHECK(value, "a value was not read back");
  std::string out = value;
  g_free(value);
  return out;
}

// The words the launcher starts, with a "/bin/sh -c" script of the form the
// entries use turned into the words the shell execs: printf's octal escapes
// decoded, the trailing "_" dropped, the plain words after it kept.
std::vector<std::string> startedWords(const std::vector<std::string>& words) {
  static const std::string head = "p=$(printf '";
  static const std::string tail = "_'); exec \"${p%_}\"";
  if (words.size() != 3 || words[0] != "/bin/sh" || words[1] != "-c") return words;
  const std::string& script = words[2];
  FUZZ_CHECK(script.compare(0, head.size(), head) == 0, "the script does not start as expected");
  std::size_t end = script.find(tail, head.size());
  FUZZ_CHECK(end != std::string::npos, "the script does not end as expected");
  std::string format = script.substr(head.size(), end - head.size());
  FUZZ_CHECK(format.find('\'') == std::string::npos, "a quote ends the printf format early");
  std::string program;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '\\') {
      FUZZ_CHECK(i + 3 < format.size(), "an escape is cut short");
      int value = 0;
      for (int k = 1; k <= 3; ++k) {
        char d = format[i + k];
        FUZZ_CHECK(d >= '0' && d <= '7', "an escape is no octal number");
        value = value * 8 + (d - '0');
      }
      program += static_cast<char>(value);
      i += 3;
    } else {
      FUZZ_CHECK(format[i] != '%', "a bare % in the printf format");
      program += format[i];
    }
  }
  std::vector<std::string> out{program};
  std::string rest = script.substr(end + tail.size());
  gint argc = 0;
  gchar** argv = nullptr;
  if (!rest.empty()) {
    FUZZ_CHECK(g_shell_parse_argv(rest.c_str(), &argc, &argv, nullptr), "the script's arguments are no words");
    for (gint i = 0; i < argc; ++i) out.push_back(argv[i]);
    g_strfreev(argv);
  }
  return out;
}

GKeyFile* load(const std::string& text) {
  GKeyFile* kf = g_key_file_new();
  FUZZ_CHECK(g_key_file_load_from_data(kf, text.data(), text.size(), G_KEY_FILE_NONE, nullptr),
             "the entry is no key file");
  return kf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A path: absolute, no NUL. Entries are UTF-8 text; a path in another
  // encoding cannot be written into one.
  std::string path = "/" + std::string(reinterpret_cast<const char*>(data), size);
  if (path.find('\0') != std::string::npos) return 0;
  if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) return 0;

  GKeyFile* autostart = load(selvary::autostartEntry(path, path + ".png"));
  FUZZ_CHECK(startedWords(launchWords(autostart, "Desktop Entry", "Exec")) == std::vector<std::string>{path},
             "autostart Exec does not start the path");
  FUZZ_CHECK(readString(autostart, "Desktop Entry", "TryExec") == path, "TryExec is not the path");
  FUZZ_CHECK(readString(autostart, "Desktop Entry", "Icon") == path + ".png", "Icon is not the path");
  g_key_file_free(autostart);

  GKeyFile* menu = load(selvary::menuEntry(path, selvary::launcherActions()));
  std::vector<std::string> words = launchWords(menu, "Desktop Entry", "Exec");
  FUZZ_CHECK(words.size() > 2 && words[0] == "env" && words[1] == "SELVARY_FROM_MENU=1", "menu Exec sets no mark");
  words.erase(words.begin(), words.begin() + 2);
  FUZZ_CHECK((startedWords(words) == std::vector<std::string>{path}), "menu Exec does not start the path");
  FUZZ_CHECK((startedWords(launchWords(menu, "Desktop Action listen", "Exec")) ==
              std::vector<std::string>{path, "--listen"}),
             "menu action does not start the path");
  g_key_file_free(menu);
  return 0;
}
