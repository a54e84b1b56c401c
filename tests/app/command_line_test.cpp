// The command line: what each start is asked to do, and what a command does
// when Selvary runs, when it does not, and when no session bus can be reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/start_command.h"

namespace selvary {
namespace {

using Kind = Invocation::Kind;

// Each row holds the arguments after the program's name, so an empty list is a plain start. The
// rows fix an order of precedence: a bad argument beats --help, and --help beats a command, so
// "--stop --help" gives Kind::help with Command::none and stops nothing. Repeating one command is
// accepted; two different ones are an error.
TEST(CommandLine, ReadsEachForm) {
  struct Case {
    std::vector<std::string> args;
    Kind kind;
    Command command;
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
    // Checked on each row, also those without an error: the message has to fit on one line.
    EXPECT_EQ(inv.error.find('\n'), std::string::npos);
  }
}

TEST(CommandLine, HelpNamesEveryOption) {
  std::string help = helpText();
  for (const char* option : {"--listen", "--show-again", "--stop", "--remove", "--help"}) {
    // The two spaces before and the one after tie the match to an option's own row in the list;
    // "--stop" inside a sentence or followed by a comma would not count.
    EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}

// Stands in for the outside world: each operation only appends a line to log, so a test can
// compare what was done and in which order. The lambdas from ops() hold this, so a Record must
// outlive the operations it gave out and stay where it is.
struct Record {
  std::vector<std::string> log;
  bool startWorks = true;
  StartCommandOps ops(Forwarded answer) {
    StartCommandOps o;
    o.forward = [this, answer](const std::string& action) {
      log.push_back("forward " + action);
      return answer;
    };
    o.removeEntries = [this] { log.push_back("remove entries"); };
    o.say = [this](const std::string& s) { log.push_back("say " + s); };
    o.complain = [this](const std::string& s) { log.push_back("complain " + s); };
    // startWorks is read when the start is asked for, not when ops() is called.
    o.startShowingAgain = [this] {
      log.push_back("start");
      return startWorks;
    };
    return o;
  }
};

// Each command is forwarded first, and the answer decides the rest. With nobody running, stop has
// already got its wish (code 0), listen has nothing to play (code 1), and show-again and remove do
// the work themselves. Without a bus those two still work, but stop must report failure, since it
// cannot tell whether an instance runs. After failed or dropped, nothing is done locally, not even
// for remove.
TEST(StartCommand, ForwardsOrDoesWhatItCanAlone) {
  const std::string removed = std::string("say ") + kRemovedText;
  struct Case {
    Command command;
    Forwarded answer;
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
    // The answer appears in the trace as its enumerator's number.
    SCOPED_TRACE(actionOf(c.command) + " " + std::to_string(static_cast<int>(c.answer)));
    Record r;
    EXPECT_EQ(runStartCommand(c.command, r.ops(c.answer)), c.code);
    // The whole log is compared, so an extra, missing or reordered step fails the row: remove with
    // notRunning must give exactly "forward remove", "remove entries" and then the removed text.
    std::vector<std::string> want{"forward " + actionOf(c.command)};
    want.insert(want.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(r.log, want);
  }
  Record r;
  // The table's starts all succeed; here the start fails, which must turn code 0 into 1 and add a
  // complaint after "start".
  r.startWorks = false;
  EXPECT_EQ(runStartCommand(Command::showAgain, r.ops(Forwarded::notRunning)), 1);
  EXPECT_EQ(r.log, (std::vector<std::string>{"forward show-again", "start", std::string("complain ") + kCannotStartText}));
}

TEST(StartCommand, ActionsAndCommandsMapBothWays) {
  for (Command c : {Command::listen, Command::showAgain, Command::stop, Command::remove}) {
    EXPECT_FALSE(actionOf(c).empty());
    EXPECT_EQ(commandOfAction(actionOf(c)), c);
  }
  // An action that is no command line command must map to none, not to one of the four.
  EXPECT_EQ(commandOfAction(kWindowAction), Command::none);
}

}  // namespace
}  // namespace selvary
