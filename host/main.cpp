// Selvary: puts the quote of the day on the desktop wallpaper.
//
// Start-up, in this order, the same on every platform: the platform's first
// settings and the command line (a command goes to the running instance),
// install or confirm the installed copy, one instance per login session, the
// UI toolkit, the last render key from the state file, the content server,
// the hidden page with its bridge, the tray, the other ways to the commands,
// the minute ticker, and the UI loop on the main thread. Every end of the
// program is exit code 0; a start with a command ends with the command's own
// code.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/commands/command_loop.h"
#include "app/commands/start_command.h"
#include "app/install/settle_ops.h"
#include "app/render/cycle_page.h"
#include "app/render/monitor_ops.h"
#include "app/render/page_host.h"
#include "app/render/ui_wallpaper.h"
#include "app/ui/tray_menu.h"
#include "core/refresh.h"
#include "core/server.h"
#include "platform/autostart.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/icons.h"
#include "platform/instance.h"
#include "platform/log.h"
#include "platform/message.h"
#include "platform/open_link.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/start.h"
#include "platform/texts.h"
#include "platform/tray.h"
#include "platform/ui_thread.h"
#include "start.h"

#ifndef SELVARY_SITE_HOST
#define SELVARY_SITE_HOST "selvary.example"
#endif

namespace {

using namespace selvary;

constexpr const char* kCouldNotStart = "Could not start: ";

// Ends the process at once: no waiting for the UI loop, the ticker or a render
// under way.
[[noreturn]] void endProgram() { desktop::endProcess(0); }

template <typename F>
void onTaskOfItsOwn(F fn) {
  std::thread(std::move(fn)).detach();
}

}  // namespace

int main(int argc, char** argv) {
  // Before any window is made (marking the UI thread makes one on Windows).
  desktop::startProcess();
  desktop::markUiThread();
  takeCommandLine(argc, argv);
  // From here on the program may be seen by other starts: a logoff or a kill
  // ends it like the tray's stop does, also while it starts.
  desktop::endWithSession();

  // The icon files are named in the autostart entry; they are written only
  // when missing or changed, and never into a data folder that is not the
  // user's alone.
  const bool ownFolder = desktop::folderDistrust(home()).empty();
  const std::string icons = ownFolder ? desktop::placeIcons(home()) : "";
  if (!settle(platformSettleOps(icons))) endProgram();

  const bool fromMenu = desktop::takeEnvironment(kFromMenuVariable).has_value();
  const bool showAgain = desktop::takeEnvironment(kShowAgainVariable).has_value();

  // When no guard can be made the start goes on unguarded.
  Instance::Claim claim;
  std::unique_ptr<Instance> instance = Instance::claim(claim);
  if (claim == Instance::Claim::elsewhere) {
    // Opened from the applications menu while running: the running one shows
    // its window. Any other second start changes nothing.
    if (fromMenu) forwardAction(kWindowAction, launchFeedbackId());
    else if (showAgain) forwardAction(kShowAgainAction, launchFeedbackId());
    endProgram();
  }

  std::string noUi;
  if (!desktop::startUi(argc, argv, noUi)) {
    std::fprintf(stderr, "%s\n", noUi.c_str());
    endProgram();
  }
  desktop::watchScreen();
  tellIfUnsupported(home());

  // main never returns (every end goes through endProgram), so the cycle's
  // operations may keep a reference to the page host.
  std::unique_ptr<PageHost> page;
  CycleOps ops;
  usePage(ops, page);
  ops.setWallpaper = [](const std::string& path) {
    WallpaperResult result = setWallpaperFromAnyThread(path);
    return Applied{result.applied, result.applied ? "" : notAppliedReason(result)};
  };
  ops.notApplied = tellNotApplied;
  ops.screen = [] {
    Screen s;
    desktop::screenSize(s.width, s.height);
    return s;
  };
  ops.log = logFault;
  useMonitors(ops);
  auto cycle = std::make_shared<Cycle>(std::move(ops));
  cycle->restore();
  checkWhenMonitorsChange(cycle);

  ContentServer server;
  if (auto error = server.start()) {
    desktop::message(kCouldNotStart + *error);
    endProgram();
  }

  // The ready signal comes on the UI thread, which never waits for the cycle.
  // After `selvary --show-again` started the program, the first page load
  // draws today's picture even when the one showing is current.
  auto forceFirst = std::make_shared<std::atomic<bool>>(showAgain);
  page = PageHost::open(server.address(), ownFolder ? desktop::joinPath(home(), "webview") : std::string(), [cycle, forceFirst] {
    bool force = forceFirst->exchange(false);
    onTaskOfItsOwn([cycle, force] { force ? cycle->check(true) : cycle->ready(); });
  });
  if (!page) {
    desktop::message(desktop::kMissingRuntimeText);
    endProgram();
  }
  page->releaseWhenIdle(kEngineIdleRelease);

  auto gate = std::make_shared<ClickGate>();
  std::unique_ptr<desktop::Tray> tray =
      desktop::Tray::create(icons, kTrayTooltip, trayRows(menuRows(SELVARY_SITE_HOST)),
                            [gate](int id) { gate->offer(commandOfTrayId(id)); });
  desktop::Tray* trayRaw = tray.get();
  TrayOps trayOps;
  trayOps.lastLink = [cycle] { return cycle->lastLink(); };
  trayOps.openLink = desktop::openLink;
  trayOps.check = [cycle](bool force) { cycle->check(force); };
  trayOps.removeAutostart = desktop::removeAutostart;
  trayOps.message = desktop::message;
  Instance* instanceRaw = instance.get();
  trayOps.end = [trayRaw, instanceRaw] {
    trayRaw->quit();
    instanceRaw->flush();
    endProgram();
  };
  onTaskOfItsOwn([gate, trayOps] { commandLoop(*gate, trayOps); });

  Doors doors;
  doors.page = &page;
  doors.cycle = cycle;
  doors.gate = gate;
  doors.instance = instanceRaw;
  doors.tray = trayRaw;
  doors.fromMenu = fromMenu;
  openDoors(doors);

  Ticker ticker(kTickPeriod, [cycle] { cycle->check(false); });

  desktop::runLoop();
  endProgram();
}
