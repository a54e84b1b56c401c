#include "platform/linux/install_kind.h"

#include <glib.h>

namespace selvary::desktop {

const char* const kInstalledName = "selvary";


bool isSystemInstall(const std::string& executable) {
  if (executable.empty() || executable[0] != '/') return false;
  // Cleaned first, so "/usr/../home/x" is not taken for a system place.
  // Letter case counts here: "/USR" is another folder on Linux.
  gchar* clean = g_canonicalize_filename(executable.c_str(), "/");
  const std::string path = clean;
  g_free(clean);
  for (const char* prefix : kSystemPrefixes) {
    const std::string p = prefix;
    if (path.size() > p.size() + 1 && path.compare(0, p.size(), p) == 0 && path[p.size()] == '/') return true;
  }
  return false;
}

}  // namespace selvary::desktop
