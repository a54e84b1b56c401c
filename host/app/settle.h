// Installation: the program runs from its installed copy in the data folder.
#pragma once

#include <functional>
#include <string>

namespace selvary {

// File name of the installed copy in the data folder.
inline constexpr const char* kInstalledName = "selvary";

// Set in the environment of the installed copy that settle starts. Such a
// copy never starts another: if it does not find itself installed, nothing
// else would, and each copy would start the next for ever.
inline constexpr const char* kRelaunchGuard = "SELVARY_STARTED_BY_INSTALL";

struct SettleOps {
  // Full path of the running executable; empty when it cannot be found.
  std::function<std::string()> executable;
  // The data folder (made on demand).
  std::function<std::string()> home;
  // Whether two paths lead to the same file; false when either is missing.
  std::function<bool(const std::string& a, const std::string& b)> sameFile;
  // Copies the file; failures are ignored by the caller.
  std::function<void(const std::string& from, const std::string& to)> copy;
  std::function<bool(const std::string& path)> exists;
  // Starts the program at path with no arguments and kRelaunchGuard set,
  // without waiting for it; false when it could not be started.
  std::function<bool(const std::string& path)> start;
  // Whether this process was started by settle; clears the mark, so that
  // nothing this process starts inherits it.
  std::function<bool()> takeRelaunchGuard;
  // Makes the program at path start with the user's session.
  std::function<void(const std::string& path)> registerAutostart;
  // Records why the program runs from somewhere else than its installed copy.
  std::function<void(const std::string& text)> log;
};

// True when this process is to go on running; false when it has started the
// installed copy and must end.
bool settle(const SettleOps& ops);

}  // namespace selvary
