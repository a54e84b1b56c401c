// LXQt: the desktop is drawn by pcmanfm-qt, which hands --set-wallpaper to
// its running instance. It does not reload a path it already shows, which
// is why every new picture must have a new file name.
#include <gio/gio.h>
#include <signal.h>
#include <errno.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "setters.h"

namespace selvary::wallpaper {
namespace {

constexpr const char* kProgram = "pcmanfm-qt";
// "stretch" fills the screen; the picture already has the screen's size, so
// nothing is distorted. pcmanfm-qt 1.2's "zoom" left the old picture.
constexpr const char* kMode = "stretch";
// The running pcmanfm-qt's name on the session bus. Without one, the command
// exits with success having shown nothing.
constexpr const char* kBusName = "org.pcmanfm.PCManFM";
// The command only hands the path to the running desktop; one that takes
// longer than this is stuck, and the cycle must not wait for it.
constexpr std::chrono::seconds kCommandLimit{20};
constexpr std::chrono::milliseconds kPollEvery{50};

// Runs argv and waits for it at most kCommandLimit; a command still running
// then is killed. True with its wait status in `status`; false when it did
// not start or was killed, with `why` saying which.
bool runBounded(const gchar* const* argv, int& status, std::string& why) {
  GPid pid = 0;
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                     GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr, &pid,
                     &error)) {
    why = std::string("pcmanfm-qt could not be started: ") + error->message;
    g_error_free(error);
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + kCommandLimit;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      why = "pcmanfm-qt's end could not be awaited";
      g_spawn_close_pid(pid);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      g_spawn_close_pid(pid);
      why = "pcmanfm-qt did not answer in " + std::to_string(kCommandLimit.count()) + " s";
      return false;
    }
    std::this_thread::sleep_for(kPollEvery);
  }
  g_spawn_close_pid(pid);
  return true;
}

}  // namespace

WallpaperResult setLxqt(const std::string& path) {
  gchar* program = g_find_program_in_path(kProgram);
  if (!program) return {false, "", "pcmanfm-qt is not installed"};
  if (!busNameOwned(kBusName)) {
    g_free(program);
    return {false, "", "pcmanfm-qt is not running"};
  }
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  const gchar* argv[] = {program, "--set-wallpaper", absolute, "--wallpaper-mode", kMode, nullptr};
  int status = 0;
  std::string why;
  bool ran = runBounded(argv, status, why);
  g_free(absolute);
  g_free(program);
  if (!ran) return {false, "", why};
  if (!g_spawn_check_wait_status(status, nullptr)) return {false, "", "pcmanfm-qt did not take the picture"};
  return {true, "", ""};
}

}  // namespace selvary::wallpaper
