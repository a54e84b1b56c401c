// The commands of a start joined to the real program: the command line of a
// start, and the bus actions that the running Selvary receives from later
// starts.
#pragma once

#include <string>

#include "platform/instance.h"
#include "app/ui/quote_window.h"
#include "app/commands/command_loop.h"

namespace selvary {

// Reads the command line. Prints the help, reports a wrong option, or hands
// the command to the running Selvary (or does what it can alone); each ends
// the process with its exit code. Returns only for a plain start.
void runCommandLine(int argc, char** argv);

// What the running Selvary does with a bus action: the window opens; a
// command goes to the command loop like a tray click (and, like one, is lost
// while another command runs). Whether it was taken is answered before the
// command starts. UI thread, where every click is offered.
void onBusAction(const std::string& action, const std::string& startupId, QuoteWindow& window, ClickGate& gate,
                 const Answer& answer);

}  // namespace selvary
