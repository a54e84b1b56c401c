// Selvary: puts the quote of the day on the desktop wallpaper.
//
// Start-up, in this order: the command line (a command goes to the running
// instance), install or confirm the installed copy, one instance per login
// session (the application ID on the session bus), the last render key from
// the state file, the content server, the hidden page with its bridge, the
// tray, the window and notice for desktops without a tray, the minute ticker,
// and the UI loop on the main thread. Every end of the program is exit code 0;
// a start with a command ends with the command's own code.
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/install/autostart.h"
#include "app/commands/commands.h"
#include "app/render/cycle_page.h"
#include "platform/log.h"
#include "app/install/icons.h"
#include "app/install/install_kind.h"
#include "platform/instance.h"
#include "app/install/menu_entry.h"
#include "app/render/monitor_ops.h"
#include "app/render/page_host.h"
#include "app/ui/quote_window.h"
#include "app/install/settle.h"
#include "app/commands/start_command.h"
#include "app/ui/tray_menu.h"
#include "app/ui/tray_notice.h"
#include "app/render/ui_wallpaper.h"
#include "core/folder_trust.h"
#include "core/refresh.h"
#include "core/server.h"
#include "platform/message.h"
#include "platform/screen.h"
#include "platform/open_link.h"
#include "platform/process.h"
#include "platform/files.h"
#include "platform/notify.h"
#include "platform/tray.h"
#include "platform/ui_thread.h"
#include "platform/texts.h"
#include "platform/wallpaper.h"

#ifndef SELVARY_SITE_HOST
#define SELVARY_SITE_HOST "selvary.example"
#endif

namespace {

using namespace selvary;

constexpr const char* kCouldNotStart = "Could not start: ";
constexpr const char* kSettleNoticeSummary = "Selvary";
constexpr const char* kNoDisplay = "Venrald Selvary needs a graphical desktop session (no display was found).";

// Ends the process at once: no waiting for the UI loop, the ticker or a render
// under way.
[[noreturn]] void endProgram() {
  std::fflush(nullptr);
  _exit(0);
}

template <typename F>
void onTaskOfItsOwn(F fn) {
  std::thread(std::move(fn)).detach();
}

// A logoff or a kill ends the program at once, in the signal handler itself:
// a handler that waits for the UI loop would never run while the UI thread
// is busy (a setter, a dialog), and the session would have to kill us.
void onEndSignal(int) { _exit(0); }

void endOnSignals() {
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &action, nullptr);
}

SettleOps realSettleOps(const std::string& icon) {
  SettleOps ops;
  ops.executable = desktop::executablePath;
  ops.home = [] { return home(); };
  ops.folderDistrust = folderDistrust;
  ops.pathDistrust = pathDistrust;
  ops.sameFile = desktop::sameFile;
  ops.copy = desktop::copyFile;
  ops.fileAt = desktop::fileAt;
  ops.exists = desktop::fileExists;
  ops.start = [](const std::string& path) { return desktop::startDetached(path, kRelaunchGuard, "1"); };
  ops.takeRelaunchGuard = [] {
    const char* mark = g_getenv(kRelaunchGuard);
    bool set = mark && *mark;
    g_unsetenv(kRelaunchGuard);
    return set;
  };
  ops.registerAutostart = [icon](const std::string& path) {
    writeAutostart(path, icon);
    // A system install has its menu entry in /usr/share/applications; a
    // user's copy of it would shadow the package's own.
    if (!isSystemInstall(path)) writeMenuEntry(path);
  };
  ops.log = logFault;
  ops.notice = [](const std::string& text) { desktop::notify(kSettleNoticeSummary, text); };
  return ops;
}

// Reads an internal signal from the environment and takes it away, so that
// nothing the program starts later inherits it.
bool takeSignal(const char* name) {
  bool set = g_getenv(name) != nullptr;
  g_unsetenv(name);
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  desktop::markUiThread();
  runCommandLine(argc, argv);
  // From here on the program may be seen on the session bus: a logoff or a
  // kill ends it like the tray's stop does, also while it starts.
  endOnSignals();

  // The icon files are named in the autostart entry; they are written only
  // when missing or changed, and never into a data folder that is not the
  // user's alone.
  const bool ownFolder = folderDistrust(home()).empty();
  std::string iconsDir = ownFolder ? installIcons(home()) : "";
  if (!settle(realSettleOps(largestIcon(iconsDir)))) endProgram();

  const bool fromMenu = takeSignal(kFromMenuVariable);
  const bool showAgain = takeSignal(kShowAgainVariable);

  // Without a session bus the start goes on unguarded, as it does when any
  // guard cannot be made.
  Instance::Claim claim;
  std::unique_ptr<Instance> instance = Instance::claim(claim);
  if (claim == Instance::Claim::elsewhere) {
    // Opened from the applications menu while running: the running one shows
    // its window. Any other second start changes nothing.
    if (fromMenu) forwardAction(kWindowAction, launchFeedbackId());
    else if (showAgain) forwardAction(kShowAgainAction, launchFeedbackId());
    endProgram();
  }

  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "%s\n", kNoDisplay);
    endProgram();
  }
  // Desktops match windows to the menu entry by this class.
  gdk_set_program_class(kAppId);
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
  page = PageHost::open(server.address(), ownFolder ? home() + "/webview" : std::string(), [cycle, forceFirst] {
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
      desktop::Tray::create(iconsDir, kIconName, kTrayTooltip, trayRows(menuRows(SELVARY_SITE_HOST)),
                            [gate](int id) { gate->offer(commandOfTrayId(id)); });
  desktop::Tray* trayRaw = tray.get();
  TrayOps trayOps;
  trayOps.lastLink = [cycle] { return cycle->lastLink(); };
  trayOps.openLink = desktop::openLink;
  trayOps.check = [cycle](bool force) { cycle->check(force); };
  trayOps.removeAutostart = removeEntries;
  trayOps.message = desktop::message;
  Instance* instanceRaw = instance.get();
  trayOps.end = [trayRaw, instanceRaw] {
    trayRaw->quit();
    instanceRaw->flush();
    endProgram();
  };
  onTaskOfItsOwn([gate, trayOps] { commandLoop(*gate, trayOps); });

  // The same commands without a tray: the window, and the bus actions of
  // later starts (command line, applications menu).
  QuoteWindowOps windowOps;
  windowOps.today = [] { return todayIST(); };
  windowOps.pick = [&page](const std::string& date, std::function<void(const std::string&)> answer) {
    if (!page) return answer("");
    page->pick(date, [answer](const std::optional<std::string>& json) { answer(json.value_or("")); });
  };
  windowOps.render = [&page](const std::string& date, int width, int height,
                             std::function<void(const std::string&)> answer) {
    if (!page) return answer("");
    page->render(width, height, date, [answer](const RenderResult& r) { answer(r.ok() ? r.jpeg : ""); });
  };
  windowOps.ask = [&page](const std::string& script, std::function<void(const std::string&)> answer) {
    if (!page) return answer("");
    page->ask(script, [answer](const std::optional<std::string>& json) { answer(json.value_or("")); });
  };
  windowOps.picture = [cycle] { return cycle->state().lastFile; };
  windowOps.openLink = desktop::openLink;
  windowOps.command = [gate](Command c) { gate->offer(c); };
  auto window = std::make_shared<QuoteWindow>(std::move(windowOps));
  instance->setHandler([gate, window](const std::string& action, const std::string& startupId, const Answer& answer) {
    onBusAction(action, startupId, *window, *gate, answer);
  });
  if (fromMenu) window->open();
  noticeLaterIfNoTray(*trayRaw, [window] { window->open(); });

  Ticker ticker(kTickPeriod, [cycle] { cycle->check(false); });

  desktop::runLoop();
  endProgram();
}
