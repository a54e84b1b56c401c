/*
 * Turns the arguments of a start into an Invocation and builds the help text from the same option
 * table. Parsing goes left to right and stops at the first wrong argument; help or a command is
 * settled only once the whole list has passed. With no arguments the defaults of Invocation stand,
 * which mean a plain start.
 */
#include "app/command_line.h"

namespace selvary {
namespace {

struct Option {
  const char* name;
  Command command;
  const char* help;
};

const Option kOptions[] = {
    {"--listen", Command::listen, "hear today\u2019s quote: opens the talk at the moment of the quote"},
    {"--show-again", Command::showAgain, "put today\u2019s quote back on the desktop (starts Selvary if needed)"},
    {"--stop", Command::stop, "stop Selvary until you next log in"},
    {"--remove", Command::remove, "stop Selvary and no longer start it when you log in"},
};
constexpr const char* kHelpOption = "--help";

}  // namespace

Invocation parseCommandLine(const std::vector<std::string>& args) {
  Invocation out;
  bool help = false;
  for (const std::string& arg : args) {
    if (arg == kHelpOption) {
      // Only noted here, so `--help --stop` shows the help while `--help --bad` is still an error.
      help = true;
      continue;
    }
    const Option* found = nullptr;
    for (const Option& o : kOptions) {
      if (arg == o.name) found = &o;
    }
    if (!found) {
      out.kind = Invocation::Kind::error;
      out.command = Command::none;
      // A lone `-` or an empty string counts as a stray argument, `-x` as an unknown option.
      out.error = arg.size() > 1 && arg[0] == '-' ? "unknown option \u2018" + arg + "\u2019"
                                                   : "unexpected argument \u2018" + arg + "\u2019";
      return out;
    }
    // The same command twice passes; `--stop --remove` does not.
    if (out.command != Command::none && out.command != found->command) {
      out.kind = Invocation::Kind::error;
      // Worded before the command is reset, since optionOf gives an empty string for none.
      out.error = "one command at a time, not both " + optionOf(out.command) + " and " + arg;
      out.command = Command::none;
      return out;
    }
    out.command = found->command;
  }
  if (help) {
    out.kind = Invocation::Kind::help;
    out.command = Command::none;
  } else if (out.command != Command::none) {
    out.kind = Invocation::Kind::command;
  }
  return out;
}

std::string helpText() {
  std::string text =
      "Usage: selvary [OPTION]\n"
      "Puts a quote of the day on the desktop wallpaper and keeps running in the background.\n"
      "With no option, starts Selvary (a start while it already runs does nothing).\n"
      "\n"
      "Each option hands its command to the running Selvary:\n";
  for (const Option& o : kOptions) {
    std::string name = o.name;
    // Pads the name to 14 characters: `--listen` (8) gets 6 spaces, and a name of 14 or more still
    // gets one.
    text += "  " + name + std::string(name.size() < 14 ? 14 - name.size() : 1, ' ') + o.help + "\n";
  }
  text += "  " + std::string(kHelpOption) + "        show this text\n";
  return text;
}

std::string optionOf(Command c) {
  for (const Option& o : kOptions) {
    if (o.command == c) return o.name;
  }
  return {};
}

}  // namespace selvary
