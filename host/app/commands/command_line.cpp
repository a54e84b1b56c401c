/*
 * Reads a start's arguments into an Invocation, with an optional day for the listen command, and
 * builds the help text. The work has two steps: parseCommandLine checks form and combination
 * without knowing today's date, then checkDate takes its result and refuses a day that is out of
 * range. Both report a failure as an Invocation of kind error, so the kind has to be looked at
 * before the command or the date.
 */
#include "app/commands/command_line.h"

#include "app/ui/days.h"
#include "app/render/render_options.h"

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
constexpr const char* kDateOption = "--date";
constexpr const char* kDateHelp = "with --listen: hear the quote of that day (today or a past day)";

// Starts from a fresh Invocation, so a command or date read so far is not passed on with the
// error.
Invocation failed(std::string error) {
  Invocation out;
  out.kind = Invocation::Kind::error;
  out.error = std::move(error);
  return out;
}

}  // namespace

Invocation parseCommandLine(const std::vector<std::string>& args) {
  Invocation out;
  bool help = false;
  bool dated = false;
  const std::string dateEquals = std::string(kDateOption) + "=";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == kHelpOption) {
      help = true;
      continue;
    }
    if (arg == kDateOption || arg.rfind(dateEquals, 0) == 0) {
      if (dated) return failed("one --date at a time");
      // Has to come before `args[++i]`, which would run past the end when `--date` is the last
      // argument.
      if (arg == kDateOption && i + 1 == args.size()) return failed("--date needs a day (YYYY-MM-DD)");
      // `++i` steps over the value so that the loop does not read it as an argument. The value is
      // taken whatever it looks like: `--date --help` checks `--help` as a day. The other form
      // cuts off the 7 characters of `--date=`.
      out.date = arg == kDateOption ? args[++i] : arg.substr(dateEquals.size());
      if (!validDate(out.date)) return failed(dayProblem(DayCheck::malformed, out.date));
      dated = true;
      continue;
    }
    const Option* found = nullptr;
    for (const Option& o : kOptions) {
      if (arg == o.name) found = &o;
    }
    if (!found) {
      out.kind = Invocation::Kind::error;
      out.command = Command::none;
      out.error = arg.size() > 1 && arg[0] == '-' ? "unknown option \u2018" + arg + "\u2019"
                                                   : "unexpected argument \u2018" + arg + "\u2019";
      return out;
    }
    // Repeating one command is fine, two different ones are not.
    if (out.command != Command::none && out.command != found->command) {
      out.kind = Invocation::Kind::error;
      out.error = "one command at a time, not both " + optionOf(out.command) + " and " + arg;
      out.command = Command::none;
      return out;
    }
    out.command = found->command;
  }
  // Help is tested first, so `--help --date DAY --stop` with a valid day shows the help; without
  // `--help` it is an error.
  if (help) {
    out.kind = Invocation::Kind::help;
    out.command = Command::none;
    out.date.clear();
  } else if (dated && out.command != Command::listen) {
    return failed("--date goes with --listen only");
  } else if (out.command != Command::none) {
    out.kind = Invocation::Kind::command;
  }
  return out;
}

Invocation checkDate(Invocation inv, const std::string& today) {
  // Only a `--listen` command can carry a date this far; everything else passes through unchanged.
  if (inv.kind != Invocation::Kind::command || inv.date.empty()) return inv;
  DayCheck check = checkDay(inv.date, today);
  return check == DayCheck::ok ? inv : failed(dayProblem(check, inv.date));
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
    text += "  " + name + std::string(name.size() < 14 ? 14 - name.size() : 1, ' ') + o.help + "\n";
  }
  // With its value this name takes 19 characters, past column 16 where the other help texts start,
  // so its help goes on a line of its own.
  text += "  " + std::string(kDateOption) + " YYYY-MM-DD\n                " + kDateHelp + "\n";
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
