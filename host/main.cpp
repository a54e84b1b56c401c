// Selvary: puts the quote of the day on the desktop wallpaper.
//
// Start-up, in this order: install or confirm the installed copy, the
// per-session single-instance lock, the last render key from the state file,
// the content server, the hidden page with its bridge, the tray, the minute
// ticker, and the UI loop on the main thread. Every end is exit code 0.
#include <gtk/gtk.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/autostart.h"
#include "app/icons.h"
#include "app/page_host.h"
#include "app/settle.h"
#include "app/tray_menu.h"
#include "app/ui_wallpaper.h"
#include "core/refresh.h"
#include "core/server.h"
#include "platform/linux/desktop.h"
#include "platform/linux/tray.h"
#include "platform/linux/ui_thread.h"
#include "platform/platform.h"

#ifndef SELVARY_SITE_HOST
#define SELVARY_SITE_HOST "selvary.example"
#endif

namespace {

using namespace selvary;

constexpr const char* kCouldNotStart = "Could not start: ";
constexpr const char* kMissingRuntime =
    "This program needs WebKitGTK 4.1, which is part of most Linux desktops. Please install it from "
    "your distribution's packages (on Debian and Ubuntu: sudo apt install libwebkit2gtk-4.1-0) and try again.";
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

// A logoff or a kill ends the program like the tray's stop does.
gboolean onEndSignal(gpointer) { endProgram(); }

SettleOps realSettleOps(const std::string& icon) {
  SettleOps ops;
  ops.executable = desktop::executablePath;
  ops.home = [] { return home(); };
  ops.copy = desktop::copyFile;
  ops.exists = desktop::fileExists;
  ops.start = desktop::startDetached;
  ops.registerAutostart = [icon](const std::string& path) { writeAutostart(path, icon); };
  return ops;
}

}  // namespace

int main(int argc, char** argv) {
  desktop::markUiThread();

  // The icon files are named in the autostart entry; they are written only
  // when missing or changed.
  std::string iconsDir = installIcons(home());
  if (!settle(realSettleOps(largestIcon(iconsDir)))) endProgram();

  if (desktop::takeInstanceLock() == desktop::LockResult::heldElsewhere) endProgram();

  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "%s\n", kNoDisplay);
    endProgram();
  }
  g_unix_signal_add(SIGTERM, onEndSignal, nullptr);
  g_unix_signal_add(SIGHUP, onEndSignal, nullptr);
  g_unix_signal_add(SIGINT, onEndSignal, nullptr);
  desktop::watchScreen();
  tellIfUnsupported(home());

  // main never returns (every end goes through endProgram), so the handlers
  // below may keep references to these two.
  std::unique_ptr<desktop::WebView> view;
  std::shared_ptr<Cycle> cycle;
  CycleOps ops;
  ops.runPage = [&view, &cycle](const std::string& script) {
    if (!view) return;
    Cycle* c = cycle.get();
    // A request that the page cannot take (svRun not defined yet, while the
    // page loads) gets no answer: it counts as a failed render, so the cycle
    // does not wait for it forever.
    runInPage(*view, script, [c] { onTaskOfItsOwn([c] { c->done("", "", ""); }); });
  };
  // done holds stateLock meanwhile: nothing on the UI thread waits for it.
  ops.setWallpaper = [](const std::string& path) {
    WallpaperResult result = setWallpaperFromAnyThread(path);
    if (!result.applied) tellNotApplied(result, path);
  };
  ops.screen = [] {
    Screen s;
    desktop::screenSize(s.width, s.height);
    return s;
  };
  cycle = std::make_shared<Cycle>(std::move(ops));
  cycle->restore();

  ContentServer server;
  if (auto error = server.start()) {
    desktop::message(kCouldNotStart + *error);
    endProgram();
  }

  PageHandlers handlers;
  handlers.done = [cycle](const std::string& key, const std::string& url, const std::string& link) {
    onTaskOfItsOwn([cycle, key, url, link] { cycle->done(key, url, link); });
  };
  handlers.ready = [cycle] { onTaskOfItsOwn([cycle] { cycle->check(false); }); };
  // The render under way died with the web process; without this the cycle
  // would wait for its answer until the program restarts. Cleared on a task of
  // its own (the UI thread never waits for stateLock), long before the page,
  // loaded again, sends its ready signal.
  handlers.processGone = [cycle] { onTaskOfItsOwn([cycle] { cycle->done("", "", ""); }); };
  view = openPage(server.address(), home() + "/webview", std::move(handlers));
  if (!view) {
    desktop::message(kMissingRuntime);
    endProgram();
  }

  auto gate = std::make_shared<ClickGate>();
  std::unique_ptr<desktop::Tray> tray = desktop::Tray::create(
      iconsDir, kIconName, menuRows(SELVARY_SITE_HOST), [gate](Command c) { gate->offer(c); });
  desktop::Tray* trayRaw = tray.get();
  TrayOps trayOps;
  trayOps.lastLink = [cycle] { return cycle->lastLink(); };
  trayOps.openLink = desktop::openLink;
  trayOps.check = [cycle](bool force) { cycle->check(force); };
  trayOps.removeAutostart = removeAutostart;
  trayOps.message = desktop::message;
  trayOps.end = [trayRaw] {
    trayRaw->quit();
    endProgram();
  };
  onTaskOfItsOwn([gate, trayOps] { commandLoop(*gate, trayOps); });

  Ticker ticker(kTickPeriod, [cycle] { cycle->check(false); });

  desktop::runLoop();
  endProgram();
}
