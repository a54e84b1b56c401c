#include "sway_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace selvary::wallpaper {
namespace {

// Our folder inside the user's runtime folder; it only ever holds links.
constexpr const char* kLinkFolder = "selvary-backgrounds";
constexpr mode_t kPrivateFolder = 0700;
// A link is made under this prefix, then renamed over its real name.
constexpr const char* kNewPrefix = ".new-";
// Hex digits of the path's hash that start each link's name: two pictures
// with the same file name in different folders get different links.
constexpr std::size_t kHashDigits = 16;
// Room left in a file name (255 bytes) for the picture's own name.
constexpr std::size_t kMaxOwnName = 200;

bool plainByte(char c) { return g_ascii_isalnum(c) || c == '.' || c == '_' || c == '/' || c == '-'; }

bool plain(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!plainByte(c)) return false;
  }
  return true;
}

// Ours and closed to everyone else: a folder another user could write in
// could swap the link between our making it and sway reading it.
bool privateFolder(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The link's name: a hash of the whole path, then the picture's file name with
// every other byte made "_" (its end kept, for the type's extension).
std::string linkName(const std::string& file) {
  gchar* hash = g_compute_checksum_for_string(G_CHECKSUM_SHA256, file.c_str(), static_cast<gssize>(file.size()));
  std::string name = std::string(hash).substr(0, kHashDigits) + "-";
  g_free(hash);
  std::string own = file.substr(file.find_last_of('/') + 1);
  if (own.size() > kMaxOwnName) own = own.substr(own.size() - kMaxOwnName);
  for (char c : own) name += plainByte(c) && c != '/' ? c : '_';
  return name;
}

// Removes our links whose picture is gone: only links, only in our folder.
void pruneDangling(int folder) {
  int fd = dup(folder);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) close(fd);
    return;
  }
  while (dirent* e = readdir(dir)) {
    struct stat st;
    if (fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) continue;
    if (fstatat(folder, e->d_name, &st, 0) != 0 && errno == ENOENT) unlinkat(folder, e->d_name, 0);
  }
  closedir(dir);
}

std::string fail(std::string& why, const std::string& what) {
  why = "sway would change the picture's path, and " + what;
  return "";
}

}  // namespace

std::string swaySafePath(const std::string& file, std::string& why) {
  if (plain(file)) return file;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/' || !plain(runtime))
    return fail(why, "XDG_RUNTIME_DIR is not a plain path to hold a link to it");
  int base = open(runtime, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (base < 0) return fail(why, "XDG_RUNTIME_DIR cannot be opened");
  if (!privateFolder(base)) {
    close(base);
    return fail(why, "XDG_RUNTIME_DIR is not private to this user");
  }
  mkdirat(base, kLinkFolder, kPrivateFolder);
  int folder = openat(base, kLinkFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  close(base);
  if (folder < 0 || !privateFolder(folder)) {
    if (folder >= 0) close(folder);
    return fail(why, std::string("no private folder ") + kLinkFolder + " could be made for a link to it");
  }
  pruneDangling(folder);
  std::string name = linkName(file);
  std::string fresh = kNewPrefix + name;
  unlinkat(folder, fresh.c_str(), 0);
  bool made = symlinkat(file.c_str(), folder, fresh.c_str()) == 0 &&
              renameat(folder, fresh.c_str(), folder, name.c_str()) == 0;
  int error = errno;
  if (!made) unlinkat(folder, fresh.c_str(), 0);
  close(folder);
  if (!made) return fail(why, std::string("no link to it could be made: ") + std::strerror(error));
  return std::string(runtime) + "/" + kLinkFolder + "/" + name;
}

}  // namespace selvary::wallpaper
