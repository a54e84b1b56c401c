// The command line: what each start is asked to do, and what a command does
// when Selvary runs, when it does not, and when no session bus can be reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/texts.h"
#include "app/commands/command_line.h"
#include "app/commands/start_command.h"

namespace selvary {
namespace {

using Kind = Invocation::Kind;

// Precedence among the forms: a bad argument wins over --help, and --help wins over a command, so
// --stop --help reads as help with Command::none. The same command given twice counts as one,
// while two different commands are refused. The lists leave out the program's own name, so an
// empty list is a plain start.
TEST(CommandLine, ReadsEachForm) {
  struct Case {
    std::vector<std::string> args;
    Kind kind;
    Command command;
    // Empty unless kind is Kind::error; the loop compares the whole message, so a change of
    // wording has to be made here too.
    std::string error;
  } cases[] = {
      {{}, Kind::start, Command::none, ""},
      {{"--listen"}, Kind::command, Command::listen, ""},
      {{"--show-again"}, Kind::command, Command::showAgain, ""},
      {{"--stop"}, Kind::command, Command::stop, ""},
      {{"--remove"}, Kind::command, Command::remove, ""},
      {{"--stop", "--stop"}, Kind::command, Command::stop, ""},
      {{"--help"}, Kind::help, Command::none, ""},
      {{"--stop", "--help"}, Kind::help, Command::none, ""},
      {{"--lisen"}, Kind::error, Command::none, "unknown option \u2018--lisen\u2019"},
      {{"-h"}, Kind::error, Command::none, "unknown option \u2018-h\u2019"},
      {{"--listen=now"}, Kind::error, Command::none, "unknown option \u2018--listen=now\u2019"},
      {{"stop"}, Kind::error, Command::none, "unexpected argument \u2018stop\u2019"},
      {{"-"}, Kind::error, Command::none, "unexpected argument \u2018-\u2019"},
      {{"--stop", "file.txt"}, Kind::error, Command::none, "unexpected argument \u2018file.txt\u2019"},
      // An error is never hidden by --help: the running instance is left alone either way.
      {{"--help", "--bogus"}, Kind::error, Command::none, "unknown option \u2018--bogus\u2019"},
      {{"--stop", "--remove"}, Kind::error, Command::none, "one command at a time, not both --stop and --remove"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Invocation inv = parseCommandLine(c.args);
    EXPECT_EQ(inv.kind, c.kind);
    EXPECT_EQ(inv.command, c.command);
    EXPECT_EQ(inv.error, c.error);
    // The message has to stay on one line; for the forms without an error this holds trivially, as
    // the text is empty.
    EXPECT_EQ(inv.error.find('\n'), std::string::npos);
  }
}

// --date names the day whose quote --listen opens; checked against today's
// India date (here 2026-12-16) and the content's first day.
TEST(CommandLine, ListenOnADay) {
  // Handed to checkDate instead of being read from the clock, so the limits stay put: 2026-12-16
  // itself is accepted and 2026-12-17 is still to come. 2028-02-29 is a real leap day and fails
  // only for being in the future, while 2026-02-29 lies between the limits and fails only because
  // no such day exists.
  const std::string today = "2026-12-16";
  struct Case {
    std::vector<std::string> args;
    std::string date;   // when read
    std::string error;  // otherwise
  } cases[] = {
      {{"--listen", "--date", "2026-12-14"}, "2026-12-14", ""},
      {{"--date=2026-12-16", "--listen"}, "2026-12-16", ""},
      {{"--listen", "--date", "2026-01-01"}, "2026-01-01", ""},
      {{"--listen", "--date", "2028-02-29"}, "", "2028-02-29 is still to come: there is no quote for it yet"},
      {{"--listen", "--date", "2026-12-17"}, "", "2026-12-17 is still to come: there is no quote for it yet"},
      {{"--listen", "--date", "2025-12-31"}, "",
       "2025-12-31 is before the first day of Selvary\u2019s quotes (2026-01-01)"},
      {{"--listen", "--date", "2026-02-29"}, "", "\u20182026-02-29\u2019 is not a date (write it as YYYY-MM-DD)"},
      {{"--listen", "--date", "2026-12-1"}, "", "\u20182026-12-1\u2019 is not a date (write it as YYYY-MM-DD)"},
      {{"--listen", "--date", "16.12.2026"}, "", "\u201816.12.2026\u2019 is not a date (write it as YYYY-MM-DD)"},
      {{"--listen", "--date"}, "", "--date needs a day (YYYY-MM-DD)"},
      {{"--date", "2026-12-14"}, "", "--date goes with --listen only"},
      {{"--stop", "--date", "2026-12-14"}, "", "--date goes with --listen only"},
      {{"--listen", "--date", "2026-12-14", "--date=2026-12-13"}, "", "one --date at a time"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // Both steps run as one, so a row doesn't tell which of them refused: it pins only the final
    // result, and an error found while parsing must come through checkDate with its text
    // unchanged.
    Invocation inv = checkDate(parseCommandLine(c.args), today);
    EXPECT_EQ(inv.error, c.error);
    EXPECT_EQ(inv.kind, c.error.empty() ? Kind::command : Kind::error);
    // Refused rows expect an empty date here, so a day that was turned down must not linger in the
    // result.
    EXPECT_EQ(inv.date, c.date);
    // Checked for accepted rows only; what command holds beside an error is left open.
    if (c.error.empty()) EXPECT_EQ(inv.command, Command::listen);
  }
  // A plain --listen stays today's, whatever day it is.
  Invocation plain = checkDate(parseCommandLine({"--listen"}), today);
  EXPECT_EQ(plain.kind, Kind::command);
  // An empty date is what marks a --listen without a day: checkDate must not fill in today's date.
  EXPECT_EQ(plain.date, "");
}

TEST(CommandLine, HelpNamesEveryOption) {
  std::string help = helpText();
  for (const char* option : {"--listen", "--show-again", "--stop", "--remove", "--date", "--help"}) {
    // The two spaces before and the one after tie the match to an option's own entry, so a mention
    // such as --date=DAY in running text would not count. The list above is kept by hand: a new
    // option is checked only once it is added there.
    EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}

// Stands in for the outside world of runStartCommand: the operations do nothing but write a line
// to log, in the order they are called, so a test can compare the whole course of a command.
struct Record {
  std::vector<std::string> log;
  // Read when startShowingAgain is called, not when ops() is, because the lambda reaches it
  // through this.
  bool startWorks = true;
  // The lambdas hold this, so the Record must outlive the operations it gives out and must not be
  // moved meanwhile. The answer is captured by value and returned for whatever action is
  // forwarded.
  StartCommandOps ops(Forwarded answer) {
    StartCommandOps o;
    o.forward = [this, answer](const std::string& action) {
      log.push_back("forward " + action);
      return answer;
    };
    o.removeEntries = [this] { log.push_back("remove entries"); };
    o.say = [this](const std::string& s) { log.push_back("say " + s); };
    o.complain = [this](const std::string& s) { log.push_back("complain " + s); };
    o.startShowingAgain = [this] {
      log.push_back("start");
      return startWorks;
    };
    return o;
  }
};

// The table separates notRunning from noBus: stop succeeds with code 0 when nothing runs, but
// fails with 1 when the bus can't be reached. Remove and showAgain do their work alone in both
// cases. With failed or dropped, the rows expect a complaint and no work done alone.
TEST(StartCommand, ForwardsOrDoesWhatItCanAlone) {
  const std::string removed = std::string("say ") + desktop::kRemovedText;
  struct Case {
    Command command;
    Forwarded answer;
    // What runStartCommand returns: 0, 1, or kBusyExitCode for a command that was let go.
    int code;
    std::vector<std::string> after;  // what followed the forward
  } cases[] = {
      {Command::listen, Forwarded::delivered, 0, {}},
      {Command::showAgain, Forwarded::delivered, 0, {}},
      {Command::stop, Forwarded::delivered, 0, {}},
      {Command::remove, Forwarded::delivered, 0, {}},  // the running one removes and tells
      {Command::listen, Forwarded::notRunning, 1, {std::string("complain ") + kNothingToHearText}},
      {Command::showAgain, Forwarded::notRunning, 0, {"start"}},
      {Command::stop, Forwarded::notRunning, 0, {std::string("say ") + kNotRunningText}},
      {Command::remove, Forwarded::notRunning, 0, {"remove entries", removed}},
      {Command::listen, Forwarded::noBus, 1, {std::string("complain ") + kNoBusText}},
      {Command::showAgain, Forwarded::noBus, 0, {"start"}},
      {Command::stop, Forwarded::noBus, 1, {std::string("complain ") + kNoBusText}},
      {Command::remove, Forwarded::noBus, 0, {"remove entries", removed}},
      {Command::stop, Forwarded::failed, 1, {std::string("complain ") + kNotTakenText}},
      {Command::remove, Forwarded::failed, 1, {std::string("complain ") + kNotTakenText}},
      // The running one was busy with another command and let it go.
      {Command::stop, Forwarded::dropped, kBusyExitCode, {std::string("complain ") + kBusyText}},
      {Command::showAgain, Forwarded::dropped, kBusyExitCode, {std::string("complain ") + kBusyText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(actionOf(c.command) + " " + std::to_string(static_cast<int>(c.answer)));
    Record r;
    EXPECT_EQ(runStartCommand(c.command, r.ops(c.answer)), c.code);
    // Forwarding comes first in all rows, even where the command is then carried out alone. For
    // showAgain with noBus the expected log is "forward show-again", then "start". Comparing whole
    // logs also catches an extra operation, such as a message after a delivered command.
    std::vector<std::string> want{"forward " + actionOf(c.command)};
    want.insert(want.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(r.log, want);
  }
  Record r;
  // The table leaves startWorks true, so the failing start is tried here: it must turn the code
  // from 0 to 1 and add a complaint after "start".
  r.startWorks = false;
  EXPECT_EQ(runStartCommand(Command::showAgain, r.ops(Forwarded::notRunning)), 1);
  EXPECT_EQ(r.log, (std::vector<std::string>{"forward show-again", "start", std::string("complain ") + kCannotStartText}));
}

// The round trip also proves that the four action names differ: if two commands shared a name, one
// of them would come back as the other.
TEST(StartCommand, ActionsAndCommandsMapBothWays) {
  for (Command c : {Command::listen, Command::showAgain, Command::stop, Command::remove}) {
    EXPECT_FALSE(actionOf(c).empty());
    EXPECT_EQ(commandOfAction(actionOf(c)), c);
  }
  // The window's action travels the same way but is no command, so it must map to none and not to
  // one of the four.
  EXPECT_EQ(commandOfAction(kWindowAction), Command::none);
}

}  // namespace
}  // namespace selvary
