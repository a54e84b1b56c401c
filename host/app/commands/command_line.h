// What a start was asked to do: the program's command-line options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/commands/command_loop.h"

namespace selvary {

// Exit code of a start with an option or argument the program does not know.
inline constexpr int kUsageExitCode = 2;

struct Invocation {
  enum class Kind { start, command, help, error };
  Kind kind = Kind::start;
  // For Kind::command: one of listen, showAgain, stop, remove.
  Command command = Command::none;
  // For listen: the day whose quote to hear (YYYY-MM-DD); empty for today.
  std::string date;
  // For Kind::error: one line saying what was wrong.
  std::string error;
};

// Reads the arguments after the program's name. No arguments is a plain
// start; one command option runs that command; `--help` wins over commands;
// anything else (an unknown option, a stray argument, two commands) is an
// error. `--date YYYY-MM-DD` (or `--date=YYYY-MM-DD`) goes with `--listen`
// only and must be a calendar day.
Invocation parseCommandLine(const std::vector<std::string>& args);

// The invocation, or an error when its date is still to come or before the
// content's first day, given today's India date.
Invocation checkDate(Invocation inv, const std::string& today);

// The text that `--help` prints.
std::string helpText();

// The option that names a command ("--listen" ...); empty for none.
std::string optionOf(Command c);

}  // namespace selvary
