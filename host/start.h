// What a start does differently on each platform, apart from the services
// behind host/platform: one small file per platform implements it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/commands/command_loop.h"
#include "app/render/page_host.h"
#include "core/refresh.h"
#include "platform/instance.h"
#include "platform/tray.h"

namespace selvary {

// Reads the command line. Linux takes commands there (they go to the running
// Selvary, and the process ends with the command's code); where the program
// takes no command line, nothing happens. Returns only for a plain start.
void takeCommandLine(int argc, char** argv);

// What the ways to the commands besides the tray need of the running program.
struct Doors {
  // Read on the UI thread; the program never ends its page host.
  const std::unique_ptr<PageHost>* page = nullptr;
  std::shared_ptr<Cycle> cycle;
  std::shared_ptr<ClickGate> gate;
  Instance* instance = nullptr;
  desktop::Tray* tray = nullptr;
  // This start came from the applications menu: the window opens at once.
  bool fromMenu = false;
};

// Opens the ways to the commands that a platform offers besides the tray
// (on Linux the window, its notice where no tray shows the icon, and the
// commands of later starts), and hands the instance its handler. UI thread.
void openDoors(const Doors& doors);

}  // namespace selvary
