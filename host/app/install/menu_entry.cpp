#include "app/install/menu_entry.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "app/install/autostart.h"
#include "app/install/icons.h"
#include "app/ui/tray_menu.h"
#include "app/install/write_if_changed.h"
#include "platform/linux/xdg_dirs.h"

namespace selvary {
namespace {

constexpr const char* kComment = "A teacher's quote on your desktop every day";

struct Action {
  const char* id;
  Command command;
  const char* option;
};

// Named as the tray rows; remove is left out on purpose: a right click in a
// launcher is too easy a place for it.
const Action kActions[] = {
    {"listen", Command::listen, "--listen"},
    {"show-again", Command::showAgain, "--show-again"},
    {"stop", Command::stop, "--stop"},
};

std::string titleOf(Command c) {
  for (const MenuRow& row : menuRows("")) {
    if (row.command == c) return row.title;
  }
  return {};
}

}  // namespace

std::string menuEntry(const std::string& program) {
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
  for (const Action& a : kActions) text += std::string(a.id) + ";";
  text += "\n";
  for (const Action& a : kActions) {
    text += "\n[Desktop Action " + std::string(a.id) + "]\n"
            "Name=" + titleOf(a.command) + "\n"
            "Exec=" + execCommand(program, a.option) + "\n";
  }
  return text;
}

std::string menuEntryPath() { return dataHome() + "/applications/" + kAppId + ".desktop"; }

void writeMenuEntry(const std::string& program) {
  installIcons(dataHome());
  writeIfChanged(menuEntryPath(), menuEntry(program));
}

void removeMenuEntry() { g_unlink(menuEntryPath().c_str()); }

}  // namespace selvary
