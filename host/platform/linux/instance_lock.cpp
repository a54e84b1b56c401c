#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "desktop.h"

namespace selvary::desktop {

namespace {

std::string lockPath() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/VenraldSelvary.lock";
  // The temp folder is shared by all users: the user id keeps the names apart.
  return std::string(g_get_tmp_dir()) + "/VenraldSelvary-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

LockResult takeInstanceLock() {
  // Not inherited by programs we start (a browser opened from the tray must
  // not keep the next start out), and never through a planted link.
  int fd = open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return LockResult::failed;
  struct stat st;
  // A lock file of another user is no evidence of our own instance.
  if (fstat(fd, &st) != 0 || st.st_uid != getuid()) {
    close(fd);
    return LockResult::failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? LockResult::heldElsewhere : LockResult::failed;
  }
  // Held until the process ends: the descriptor is never closed.
  return LockResult::acquired;
}

}  // namespace selvary::desktop
