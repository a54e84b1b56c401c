#include "platform/start.h"

#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include "platform/app_id.h"
#include "platform/screen.h"

namespace selvary::desktop {
namespace {

constexpr const char* kNoDisplay = "Venrald Selvary needs a graphical desktop session (no display was found).";

// In the signal handler itself: a handler that waits for the UI loop would
// never run while the UI thread is busy, and the session would have to kill
// the program.
void onEndSignal(int) { _exit(0); }

}  // namespace

// Linux desktops measure monitors in device pixels already.
void startProcess() {}

void endWithSession() {
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &action, nullptr);
}

bool startUi(int& argc, char**& argv, std::string& why) {
  if (!gtk_init_check(&argc, &argv)) {
    why = kNoDisplay;
    return false;
  }
  // Desktops match windows to the menu entry by this class.
  gdk_set_program_class(kAppId);
  return true;
}

}  // namespace selvary::desktop
