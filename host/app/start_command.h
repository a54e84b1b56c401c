// A start with a command option: hand it to the running Selvary, or do what
// can be done without one.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/instance.h"
#include "app/tray_menu.h"

namespace selvary {

// Set for the normal start that `--show-again` makes when nothing runs, so
// the program draws today's picture even when the one showing is current. It
// crosses the relaunch of the installed copy.
inline constexpr const char* kShowAgainVariable = "SELVARY_SHOW_AGAIN";

inline constexpr const char* kNotRunningText = "Selvary is not running.";
inline constexpr const char* kNothingToHearText =
    "Selvary is not running, so it has no quote to play. Start it with: selvary --show-again";
inline constexpr const char* kNoBusText =
    "Selvary cannot be reached: there is no session bus (is this a desktop session?).";
inline constexpr const char* kNotTakenText = "Selvary is running but did not take the command.";

// The bus action of a command; empty for none.
std::string actionOf(Command c);
// The command of a bus action; none for the window and unknown names.
Command commandOfAction(const std::string& action);

struct StartCommandOps {
  std::function<Forwarded(const std::string& action)> forward;
  // Deletes the autostart and applications-menu entries.
  std::function<void()> removeEntries;
  // A line for the user: `say` on standard output, `complain` on standard error.
  std::function<void(const std::string& line)> say;
  std::function<void(const std::string& line)> complain;
};

// The exit code when this start ends here; nothing when it is to go on as a
// normal start (show again with no Selvary running).
std::optional<int> runStartCommand(Command c, const StartCommandOps& ops);

}  // namespace selvary
