/*
 * Builds the menu entry as text and writes or deletes it under the user's data directory. Writing
 * and deleting get the path from the same function, so both reach the same file while that
 * directory stays the same.
 */
#include "platform/linux/menu_entry.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "platform/linux/autostart_entry.h"
#include "platform/linux/icons.h"
#include "platform/linux/write_if_changed.h"
#include "platform/linux/xdg_dirs.h"

namespace selvary {
namespace {

constexpr const char* kComment = "A teacher's quote on your desktop every day";

}  // namespace

std::string menuEntry(const std::string& program, const std::vector<desktop::LauncherAction>& actions) {
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Selvary\n"
      "Comment=" + std::string(kComment) + "\n"
      "Icon=" + kAppId + "\n"
      "Exec=env " + kFromMenuVariable + "=1 " + execCommand(program, "") + "\n"
      "Categories=Utility;\n"
      "StartupNotify=true\n"
      "X-GNOME-SingleWindow=true\n"
      "Actions=";
  // Each id names a group written by the loop below: ids a and b give "Actions=a;b;", then
  // [Desktop Action a] and [Desktop Action b].
  for (const desktop::LauncherAction& a : actions) text += a.id + ";";
  text += "\n";
  for (const desktop::LauncherAction& a : actions) {
    text += "\n[Desktop Action " + a.id + "]\n"
            "Name=" + a.title + "\n"
            "Exec=" + execCommand(program, a.option) + "\n";
  }
  return text;
}

std::string menuEntryPath() { return dataHome() + "/applications/" + kAppId + ".desktop"; }

void writeMenuEntry(const std::string& program, const std::vector<desktop::LauncherAction>& actions) {
  // Icons go in first, so the picture the entry names is tried before the entry is.
  installIcons(dataHome());
  writeIfChanged(menuEntryPath(), menuEntry(program, actions));
}

void removeMenuEntry() { g_unlink(menuEntryPath().c_str()); }

}  // namespace selvary
