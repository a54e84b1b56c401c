// Installation: the program runs from its installed copy in the data folder.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/files.h"

namespace selvary {

// Set in the environment of the installed copy that settle starts. Such a
// copy never starts another: if it does not find itself installed, nothing
// else would, and each copy would start the next for ever.
inline constexpr const char* kRelaunchGuard = "SELVARY_STARTED_BY_INSTALL";

struct SettleOps {
  // Full path of the running executable; empty when it cannot be found.
  std::function<std::string()> executable;
  // The data folder (made on demand).
  std::function<std::string()> home;
  // Why the data folder may not be trusted with the program (another user
  // owns it or may write to it); empty when it may (folderDistrust).
  std::function<std::string(const std::string& folder)> folderDistrust;
  // Why a program at path may not be named for autostart (a folder on its
  // way that others may write, or a sticky one); empty when it may
  // (pathDistrust).
  std::function<std::string(const std::string& file)> pathDistrust;
  // Whether two paths lead to the same file; false when either is missing.
  std::function<bool(const std::string& a, const std::string& b)> sameFile;
  // Copies the file; returns the file it wrote at `to`, nothing when it
  // wrote nothing.
  std::function<std::optional<desktop::FileId>(const std::string& from, const std::string& to)> copy;
  // The regular file at path itself (links not followed); nothing when none.
  std::function<std::optional<desktop::FileId>(const std::string& path)> fileAt;
  std::function<bool(const std::string& path)> exists;
  // Starts the program at path with no arguments and kRelaunchGuard set,
  // without waiting for it; false when it could not be started.
  std::function<bool(const std::string& path)> start;
  // Whether this process was started by settle; clears the mark, so that
  // nothing this process starts inherits it.
  std::function<bool()> takeRelaunchGuard;
  // Makes the program at path start with the user's session.
  std::function<void(const std::string& path)> registerAutostart;
  // Takes away what an earlier start (or version) registered for the session
  // and the applications menu.
  std::function<void()> removeAutostart;
  // Records why the program runs from somewhere else than its installed copy.
  std::function<void(const std::string& text)> log;
  // Tells the user why the program will not start with the session: a
  // desktop notice (the same text goes to the log).
  std::function<void(const std::string& text)> notice;
};

// True when this process is to go on running; false when it has started the
// installed copy and must end. The installed copy is started only when it is
// the very file this process just wrote; nothing is copied into, started from
// or registered from a data folder another user owns or may write; and a
// program outside the data folder is registered for autostart only when no
// one else may replace it.
bool settle(const SettleOps& ops);

}  // namespace selvary
