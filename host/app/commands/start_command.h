// A start with a command option: hand it to the running Selvary, or do what
// can be done without one.
#pragma once

#include <functional>
#include <string>

#include "platform/instance.h"
#include "app/commands/command_loop.h"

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
inline constexpr const char* kCannotStartText = "Selvary could not be started.";
inline constexpr const char* kBusyText =
    "Selvary is busy with another command and did not take this one; try again when it is done.";

// The exit code of a command the running Selvary let go because it was busy
// with another: a temporary failure (sysexits' EX_TEMPFAIL), worth retrying.
inline constexpr int kBusyExitCode = 75;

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
  // Starts Selvary in the background, marked with kShowAgainVariable; false
  // when it could not be started.
  std::function<bool()> startShowingAgain;
};

// The exit code of this start. Show again with no Selvary running starts
// one in the background (it draws today's picture) and ends with 0.
int runStartCommand(Command c, const StartCommandOps& ops);

}  // namespace selvary
