#include "app/install_kind.h"

#include "app/settle.h"

namespace selvary {

bool isSystemInstall(const std::string& executable) {
  if (executable.empty() || executable[0] != '/') return false;
  // Cleaned first, so "/usr/../home/x" is not taken for a system place.
  // Letter case counts here: "/USR" is another folder on Linux.
  const std::string path = cleanPath(executable);
  for (const char* prefix : kSystemPrefixes) {
    const std::string p = prefix;
    if (path.size() > p.size() + 1 && path.compare(0, p.size(), p) == 0 && path[p.size()] == '/') return true;
  }
  return false;
}

}  // namespace selvary
