// LXQt: the desktop is drawn by pcmanfm-qt, which hands --set-wallpaper to
// its running instance. It does not reload a path it already shows, which
// is why every new picture must have a new file name.
#include <gio/gio.h>

#include <string>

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
  gint status = 0;
  GError* error = nullptr;
  gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                              nullptr, nullptr, nullptr, nullptr, &status, &error);
  g_free(absolute);
  g_free(program);
  if (!ran) {
    std::string why = std::string("pcmanfm-qt could not be started: ") + error->message;
    g_error_free(error);
    return {false, "", why};
  }
  if (!g_spawn_check_wait_status(status, nullptr)) return {false, "", "pcmanfm-qt did not take the picture"};
  return {true, "", ""};
}

}  // namespace selvary::wallpaper
