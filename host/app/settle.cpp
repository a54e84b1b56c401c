#include "app/settle.h"

#include <glib.h>

#include <vector>

#include "app/install_kind.h"

namespace selvary {

std::string cleanPath(const std::string& path) {
  if (path.empty()) return ".";
  const bool rooted = path[0] == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part.empty() || part == ".") {
      // dropped
    } else if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '/';
    out += parts[k];
  }
  return out.empty() ? "." : out;
}

namespace {

// Folds each valid UTF-8 character to one case; bytes of invalid sequences are
// kept as they are, so two different invalid names never compare equal.
std::string fold(const std::string& s) {
  std::string out;
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      out += *p++;
      continue;
    }
    // Upper then lower maps the variants of one letter (σ, ς, Σ) together.
    gunichar f = g_unichar_tolower(g_unichar_toupper(c));
    char buf[8];
    out.append(buf, g_unichar_to_utf8(f, buf));
    p = g_utf8_next_char(p);
  }
  return out;
}

}  // namespace

bool samePath(const std::string& a, const std::string& b) {
  return fold(cleanPath(a)) == fold(cleanPath(b));
}

bool settle(const SettleOps& ops) {
  std::string running = ops.executable();
  // Installed by the system: it runs and autostarts from there (install_kind.h).
  if (isSystemInstall(running)) {
    ops.registerAutostart(running);
    return true;
  }
  std::string installed = ops.home() + "/" + kInstalledName;
  std::string place = installed;
  if (!samePath(running, installed)) {
    if (!running.empty()) ops.copy(running, installed);
    if (ops.exists(installed)) {
      ops.start(installed);
      return false;
    }
    place = running;
  }
  // With no path of its own the program cannot name itself: an entry with an
  // empty command would be worse than none.
  if (!place.empty()) ops.registerAutostart(place);
  return true;
}

}  // namespace selvary
