// KDE Plasma 5 and 6: a script run by plasmashell sets the picture on every
// desktop; the lock screen keeps its own picture in kscreenlockerrc.
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gsettings_keys.h"
#include "setters.h"

namespace selvary::wallpaper {
namespace {

constexpr const char* kService = "org.kde.plasmashell";
constexpr const char* kPath = "/PlasmaShell";
constexpr const char* kInterface = "org.kde.PlasmaShell";
// At login the program may start before plasmashell owns its name.
constexpr int kShellWaitMs = 30000;
constexpr int kShellPollMs = 250;
constexpr int kScriptTimeoutMs = 20000;
// The script prints this and the number of desktops it set.
constexpr const char* kCountMark = "selvary-desktops:";

constexpr const char* kLockFile = "kscreenlockerrc";
// KConfig writes a nested group as one header line of bracketed names, which
// GKeyFile refuses as a group name; the file is edited line by line instead.
constexpr const char* kLockGroup = "[Greeter][Wallpaper][org.kde.image][General]";
constexpr const char* kLockKey = "Image=";
// What a byte outside valid UTF-8 becomes in the script.
constexpr gunichar kReplacement = 0xfffd;
constexpr const char* kPartSuffix = ".part";
constexpr mode_t kNewFileMode = 0600;

// The script's text around the picture's URI. FillMode 2 is Plasma's
// "Scaled and Cropped" (Qt::KeepAspectRatioByExpanding).
// Each desktop containment gets the picture of the monitor at its screen's
// place (plasmashell numbers screens its own way; their geometry is what
// both sides agree on), the first picture when no monitor is there.
constexpr const char* kScriptHead = "var images = [";
constexpr const char* kScriptBody = R"(];
var count = 0;
desktops().forEach(function (d) {
  var at = d.screen >= 0 ? screenGeometry(d.screen) : null;
  var image = images[0].image;
  images.forEach(function (i) {
    if (at && at.x == i.x && at.y == i.y) image = i.image;
  });
  d.wallpaperPlugin = "org.kde.image";
  d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
  d.writeConfig("Image", image);
  d.writeConfig("FillMode", 2);
  count++;
});
print(")";
constexpr const char* kScriptTail = R"(" + count);
)";

// Waits only the first time: later, a shell that is not there is gone.
bool waitForShell() {
  static bool waited = false;
  if (waited) return busNameOwned(kService);
  waited = true;
  for (int ms = 0; ms < kShellWaitMs; ms += kShellPollMs) {
    if (busNameOwned(kService)) return true;
    g_usleep(kShellPollMs * 1000);
  }
  return busNameOwned(kService);
}

// Replaces the file with text: a .part beside it (any old one unlinked first,
// never followed), synced, renamed over it, the folder synced. The file's
// permissions stay; a new one is private, as KConfig makes it.
bool replaceFile(const std::string& file, const std::string& text, mode_t mode, std::string& why) {
  std::string part = file + kPartSuffix;
  unlink(part.c_str());
  int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    why = std::string("cannot write beside it: ") + std::strerror(errno);
    return false;
  }
  fchmod(fd, mode);  // past the umask
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(part.c_str(), file.c_str()) != 0) {
    why = std::string("cannot write it: ") + std::strerror(errno);
    unlink(part.c_str());
    return false;
  }
  gchar* folder = g_path_get_dirname(file.c_str());
  int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  g_free(folder);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// Whether a folder may receive our file: ours, and no one else may write in it.
bool folderIsOurs(const std::string& file) {
  gchar* folder = g_path_get_dirname(file.c_str());
  struct stat st;
  bool ours = stat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
              (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  g_free(folder);
  return ours;
}

// Sets the key in its group, keeping every other line of the file as it is;
// empty, or why the lock screen was left alone. A file that is a link (a
// dotfiles checkout) is written where it points, so the link stays. Only a
// missing file counts as empty: one that cannot be read is not rewritten, so
// the user's other settings there are never lost.
// The URI is percent-encoded ASCII: nothing in it needs KConfig's escapes.
std::string setLockScreen(const std::string& uri) {
  gchar* path = g_build_filename(g_get_user_config_dir(), kLockFile, nullptr);
  std::string file = path;
  g_free(path);
  struct stat st;
  if (lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* target = realpath(file.c_str(), nullptr);
    if (!target) return std::string(kLockFile) + " is a link to nowhere";
    file = target;
    std::free(target);
  }
  if (!folderIsOurs(file)) return std::string(kLockFile) + " is in a folder others may write";
  mode_t mode = stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : kNewFileMode;
  gchar* text = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(file.c_str(), &text, &size, &error)) {
    bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
    std::string why = std::string(kLockFile) + " cannot be read: " + error->message;
    g_error_free(error);
    if (!missing) return why;
  }
  std::istringstream in(std::string(text ? text : "", size));
  g_free(text);
  std::string out, line, setting = std::string(kLockKey) + uri;
  bool inGroup = false, done = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      if (inGroup && !done) out += setting + "\n", done = true;
      inGroup = line == kLockGroup;
    } else if (inGroup && line.starts_with(kLockKey)) {
      if (done) continue;
      line = setting, done = true;
    }
    out += line + "\n";
  }
  if (!done) {
    if (!inGroup) out += std::string(out.empty() ? "" : "\n") + kLockGroup + "\n";
    out += setting + "\n";
  }
  std::string why;
  if (!replaceFile(file, out, mode, why)) return std::string(kLockFile) + " " + why;
  return "";
}

}  // namespace

// A JavaScript string literal holding the text exactly: everything outside
// printable ASCII, and the quote and backslash, as escapes. A byte that does
// not belong to valid UTF-8 becomes U+FFFD, and never carries the reading
// past the end.
std::string jsString(const std::string& text) {
  std::string out = "\"";
  const gchar* p = text.data();
  const gchar* end = p + text.size();
  while (p < end) {
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      c = kReplacement;
      ++p;
    } else {
      p = g_utf8_next_char(p);
    }
    char buf[16];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else if (c < 0x10000) {
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      c -= 0x10000;
      std::snprintf(buf, sizeof buf, "\\u%04x\\u%04x", 0xd800 + (c >> 10), 0xdc00 + (c & 0x3ff));
      out += buf;
    }
  }
  return out + "\"";
}

WallpaperResult setKde(const std::string& path) { return setKdeMonitors({{"", 0, 0, path}}); }

WallpaperResult setKdeMonitors(const std::vector<MonitorPicture>& pictures) {
  std::string images;
  std::string uri;
  for (const MonitorPicture& p : pictures) {
    std::string u = fileUri(p.path);
    if (u.empty()) return {false, "", "the picture's path cannot be made into a file URI"};
    if (uri.empty()) uri = u;
    images += (images.empty() ? "" : ", ") + std::string("{x: ") + std::to_string(p.x) +
              ", y: " + std::to_string(p.y) + ", image: " + jsString(u) + "}";
  }
  if (uri.empty()) return {false, "", "there is no picture to set"};
  if (!waitForShell()) return {false, "", "plasmashell is not running"};
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return {false, "", "no session bus"};
  std::string script = kScriptHead + images + kScriptBody + kCountMark + kScriptTail;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, kService, kPath, kInterface, "evaluateScript",
                                                g_variant_new("(s)", script.c_str()), G_VARIANT_TYPE("(s)"),
                                                G_DBUS_CALL_FLAGS_NONE, kScriptTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    std::string why = std::string("plasmashell refused the script: ") + (error ? error->message : "no answer");
    if (error) g_error_free(error);
    return {false, "", why};
  }
  const gchar* printed = nullptr;
  g_variant_get(reply, "(&s)", &printed);
  std::string output = printed;
  g_variant_unref(reply);
  // plasmashell answers with what the script printed.
  std::size_t mark = output.find(kCountMark);
  if (mark != std::string::npos && std::atoi(output.c_str() + mark + std::string(kCountMark).size()) == 0)
    return {false, "", "plasmashell has no desktop to set"};
  // The desktop has the picture; a lock screen left alone is said, not failed.
  std::string lock = setLockScreen(uri);
  if (!lock.empty()) lock = "the lock screen keeps its picture: " + lock;
  return {true, "", lock};
}

}  // namespace selvary::wallpaper
