// The command line: arguments (split at NUL bytes) read against the rules the
// program documents: an unknown option or stray argument is an error naming
// it, two different commands are an error, `--date DAY` (or `--date=DAY`)
// takes the next argument as a calendar day and goes with --listen alone,
// --help wins over commands, one command (repeated or not) runs it, nothing
// is a plain start. Errors are one line, and the first rule broken decides.
#include <cstdint>
#include <string>
#include <vector>

#include "app/commands/command_line.h"
#include "check.h"

namespace {

using selvary::Command;
using Kind = selvary::Invocation::Kind;

const char* const kCommandOptions[] = {"--listen", "--show-again", "--stop", "--remove"};
const std::string kDate = "--date";
const std::string kDateEquals = kDate + "=";

bool isCommandOption(const std::string& a) {
  for (const char* o : kCommandOptions)
    if (a == o) return true;
  return false;
}

bool digits(const std::string& s, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// YYYY-MM-DD naming a day of the Gregorian calendar, year 1 to 9999.
bool calendarDay(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !digits(s, 0, 4) || !digits(s, 5, 2) || !digits(s, 8, 2))
    return false;
  int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool names(const std::string& error, const std::string& what) { return error.find(what) != std::string::npos; }

// The fuzzer's return value, so a broken rule ends the walk in one line.
int expectError(const selvary::Invocation& got, const std::string& what, const char* rule) {
  FUZZ_CHECK(got.kind == Kind::error && got.command == Command::none, rule);
  FUZZ_CHECK(names(got.error, what), "error does not name what broke the rule");
  // One line, but for line breaks in the argument it quotes.
  std::string rest = got.error;
  rest.erase(rest.find(what), what.size());
  FUZZ_CHECK(rest.find('\n') == std::string::npos, "error is more than one line");
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!text.empty()) {
    std::size_t start = 0;
    while (true) {
      std::size_t nul = text.find('\0', start);
      args.push_back(text.substr(start, nul - start));
      if (nul == std::string::npos) break;
      start = nul + 1;
    }
  }

  selvary::Invocation got = selvary::parseCommandLine(args);

  std::string firstCommand;
  std::string date;
  bool dated = false;
  bool help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help") {
      help = true;
    } else if (a == kDate || a.rfind(kDateEquals, 0) == 0) {
      if (dated) return expectError(got, kDate, "a second --date accepted");
      if (a == kDate && i + 1 == args.size()) return expectError(got, kDate, "--date without a day accepted");
      // The day is the next argument whatever it looks like, "--help" too.
      date = a == kDate ? args[++i] : a.substr(kDateEquals.size());
      if (!calendarDay(date)) return expectError(got, "\u2018" + date + "\u2019", "a day that is none accepted");
      dated = true;
    } else if (!isCommandOption(a)) {
      return expectError(got, "\u2018" + a + "\u2019", "unknown argument accepted");
    } else if (!firstCommand.empty() && a != firstCommand) {
      FUZZ_CHECK(names(got.error, a), "error does not name both commands");
      return expectError(got, firstCommand, "two commands accepted");
    } else {
      firstCommand = a;
    }
  }
  if (help) {
    FUZZ_CHECK(got.kind == Kind::help && got.command == Command::none && got.error.empty(), "--help did not win");
    FUZZ_CHECK(got.date.empty(), "--help kept a day");
  } else if (dated && firstCommand != "--listen") {
    expectError(got, kDate, "--date accepted without --listen");
  } else if (!firstCommand.empty()) {
    FUZZ_CHECK(got.error.empty(), "error without a broken rule");
    FUZZ_CHECK(got.kind == Kind::command && selvary::optionOf(got.command) == firstCommand,
               "command not the one asked");
    FUZZ_CHECK(got.date == date, "not the day asked");
  } else {
    FUZZ_CHECK(got.error.empty(), "error without a broken rule");
    FUZZ_CHECK(got.kind == Kind::start && got.command == Command::none && got.date.empty(),
               "no arguments is no plain start");
  }
  return 0;
}
