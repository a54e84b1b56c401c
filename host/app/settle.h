// Installation: the program runs from its installed copy in the data folder.
#pragma once

#include <functional>
#include <string>

namespace selvary {

// File name of the installed copy in the data folder.
inline constexpr const char* kInstalledName = "selvary";

// Lexical clean-up of a path: one "/" between elements, no "." elements, ".."
// resolved against the element before it (at the root it stays at the root),
// no trailing "/". An empty path becomes ".".
std::string cleanPath(const std::string& path);

// Whether two paths name the same place once both are cleaned, ignoring letter
// case (simple case folding of UTF-8 text; other bytes compare as they are).
bool samePath(const std::string& a, const std::string& b);

struct SettleOps {
  // Full path of the running executable; empty when it cannot be found.
  std::function<std::string()> executable;
  // The data folder (made on demand).
  std::function<std::string()> home;
  // Copies the file; failures are ignored by the caller.
  std::function<void(const std::string& from, const std::string& to)> copy;
  std::function<bool(const std::string& path)> exists;
  // Starts the program at path with no arguments, without waiting for it.
  std::function<void(const std::string& path)> start;
  // Makes the program at path start with the user's session.
  std::function<void(const std::string& path)> registerAutostart;
};

// True when this process is to go on running; false when it has started the
// installed copy and must end.
bool settle(const SettleOps& ops);

}  // namespace selvary
