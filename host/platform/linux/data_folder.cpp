#include "platform/data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/linux/xdg_dirs.h"

namespace selvary::desktop {
namespace {

// The data folder and any parent made for it are the user's alone.
constexpr mode_t kFolderMode = 0700;

}  // namespace

std::string dataBase() {
  // Only absolute bases count: a relative one would name another folder in
  // every working folder, and the autostart entry could not be started from
  // it. An empty or relative LOCALAPPDATA is ignored like an unset one.
  if (const char* local = std::getenv("LOCALAPPDATA"); local && *local == '/') return local;
  return dataHome();
}

// Like mkdir -p: each missing folder along the path.
void makeFolders(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (part.empty() || part.back() == '/') continue;
      if (mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) return;
    }
  }
}

}  // namespace selvary::desktop
