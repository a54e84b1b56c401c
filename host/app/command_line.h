// What a start was asked to do: the program's command-line options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/tray_menu.h"

namespace selvary {

// Exit code of a start with an option or argument the program does not know.
inline constexpr int kUsageExitCode = 2;

struct Invocation {
  enum class Kind { start, command, help, error };
  Kind kind = Kind::start;
  // For Kind::command: one of listen, showAgain, stop, remove.
  Command command = Command::none;
  // For Kind::error: one line saying what was wrong.
  std::string error;
};

// Reads the arguments after the program's name. No arguments is a plain
// start; one command option runs that command; `--help` wins over commands;
// anything else (an unknown option, a stray argument, two commands) is an
// error.
Invocation parseCommandLine(const std::vector<std::string>& args);

// The text that `--help` prints.
std::string helpText();

// The option that names a command ("--listen" ...); empty for none.
std::string optionOf(Command c);

}  // namespace selvary
