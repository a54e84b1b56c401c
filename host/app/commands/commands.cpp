#include "app/commands/commands.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/commands/command_line.h"
#include "app/commands/listen_alone.h"
#include "app/commands/start_command.h"
#include "core/refresh.h"
#include "platform/autostart.h"
#include "platform/instance.h"
#include "platform/process.h"

namespace selvary {
namespace {

// `--listen --date DAY`: the running Selvary opens that day's link; with
// none running, this start finds it itself.
[[noreturn]] void listenOnDay(const std::string& date, int argc, char** argv) {
  Forwarded f = forwardAction(kListenDayAction, date);
  int code = 0;
  if (f == Forwarded::failed) {
    std::fprintf(stderr, "selvary: %s\n", kNotTakenText);
    code = 1;
  } else if (f == Forwarded::dropped) {
    std::fprintf(stderr, "selvary: %s\n", kBusyText);
    code = kBusyExitCode;
  } else if (f != Forwarded::delivered) {
    code = listenAlone(date, argc, argv);
  }
  // Without winding down the web view's threads.
  desktop::endProcess(code);
}

}  // namespace

void runCommandLine(int argc, char** argv) {
  Invocation inv = checkDate(parseCommandLine(std::vector<std::string>(argv + 1, argv + argc)), todayIST());
  switch (inv.kind) {
    case Invocation::Kind::start:
      return;
    case Invocation::Kind::help:
      std::fputs(helpText().c_str(), stdout);
      std::exit(0);
    case Invocation::Kind::error:
      std::fprintf(stderr, "selvary: %s (see selvary --help)\n", inv.error.c_str());
      std::exit(kUsageExitCode);
    case Invocation::Kind::command:
      break;
  }
  if (!inv.date.empty()) listenOnDay(inv.date, argc, argv);
  StartCommandOps ops;
  ops.forward = [](const std::string& action) { return forwardAction(action, launchFeedbackId()); };
  ops.removeEntries = desktop::removeAutostart;
  ops.say = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
  ops.complain = [](const std::string& line) { std::fprintf(stderr, "selvary: %s\n", line.c_str()); };
  ops.startShowingAgain = [] { return startDetachedWith(desktop::executablePath(), kShowAgainVariable); };
  int code = runStartCommand(inv.command, ops);
  std::fflush(nullptr);
  std::exit(code);
}

void onBusAction(const std::string& action, const std::string& startupId, QuoteWindow& window, ClickGate& gate,
                 const Answer& answer) {
  if (action == kWindowAction) {
    answer(true);
    window.open(startupId);
    return;
  }
  // Its parameter is the day, not a startup id: it comes from a terminal.
  if (action == kListenDayAction) {
    answer(true);
    window.hearDay(startupId);
    return;
  }
  // The start that sent the command shows no window of its own: its launch
  // feedback ends here.
  endLaunchFeedback(startupId);
  // The answer goes out before the offer: stop and remove end the process
  // from the command loop, and the end flushes only what is queued. Every
  // offer is made on this thread, so an idle gate stays idle until the offer.
  Command c = commandOfAction(action);
  bool taken = c != Command::none && gate.idle();
  answer(taken);
  if (taken) gate.offer(c);
}

}  // namespace selvary
