#include "app/commands/start_command.h"

#include "platform/texts.h"

namespace selvary {
namespace {

struct Pair {
  Command command;
  const char* action;
};
const Pair kPairs[] = {
    {Command::listen, kListenAction},
    {Command::showAgain, kShowAgainAction},
    {Command::stop, kStopAction},
    {Command::remove, kRemoveAction},
};

}  // namespace

std::string actionOf(Command c) {
  for (const Pair& p : kPairs) {
    if (p.command == c) return p.action;
  }
  return {};
}

Command commandOfAction(const std::string& action) {
  for (const Pair& p : kPairs) {
    if (action == p.action) return p.command;
  }
  return Command::none;
}

int runStartCommand(Command c, const StartCommandOps& ops) {
  Forwarded f = ops.forward(actionOf(c));
  if (f == Forwarded::delivered) return 0;
  if (f == Forwarded::failed) {
    ops.complain(kNotTakenText);
    return 1;
  }
  if (f == Forwarded::dropped) {
    ops.complain(kBusyText);
    return kBusyExitCode;
  }
  // Nothing runs that could take it (or, with no bus, nothing can be reached).
  switch (c) {
    case Command::showAgain:
      if (ops.startShowingAgain()) return 0;
      ops.complain(kCannotStartText);
      return 1;
    case Command::remove:
      // The entries are files: removing them needs no running program.
      ops.removeEntries();
      ops.say(desktop::kRemovedText);
      return 0;
    case Command::stop:
      if (f == Forwarded::noBus) {
        ops.complain(kNoBusText);
        return 1;
      }
      ops.say(kNotRunningText);
      return 0;
    case Command::listen:
      ops.complain(f == Forwarded::noBus ? kNoBusText : kNothingToHearText);
      return 1;
    case Command::none:
      break;
  }
  return 0;
}

}  // namespace selvary
