// The command line: arguments (split at NUL bytes) read against the rules the
// program documents: an unknown option or stray argument is an error naming
// it, two different commands are an error, --help wins over commands, one
// command (repeated or not) runs it, nothing is a plain start.
#include <cstdint>
#include <string>
#include <vector>

#include "app/commands/command_line.h"
#include "check.h"

namespace {

using selvary::Command;
using Kind = selvary::Invocation::Kind;

const char* const kCommandOptions[] = {"--listen", "--show-again", "--stop", "--remove"};

bool isCommandOption(const std::string& a) {
  for (const char* o : kCommandOptions)
    if (a == o) return true;
  return false;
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

  // The first argument that breaks a rule decides the error.
  std::string firstCommand;
  bool help = false;
  for (const std::string& a : args) {
    if (a == "--help") {
      help = true;
    } else if (!isCommandOption(a)) {
      FUZZ_CHECK(got.kind == Kind::error && got.command == Command::none, "unknown argument accepted");
      FUZZ_CHECK(got.error.find("\u2018" + a + "\u2019") != std::string::npos, "error does not name the argument");
      return 0;
    } else if (!firstCommand.empty() && a != firstCommand) {
      FUZZ_CHECK(got.kind == Kind::error && got.command == Command::none, "two commands accepted");
      FUZZ_CHECK(got.error.find(firstCommand) != std::string::npos && got.error.find(a) != std::string::npos,
                 "error does not name both commands");
      return 0;
    } else {
      firstCommand = a;
    }
  }
  FUZZ_CHECK(got.error.empty(), "error without a broken rule");
  if (help) {
    FUZZ_CHECK(got.kind == Kind::help && got.command == Command::none, "--help did not win");
  } else if (!firstCommand.empty()) {
    FUZZ_CHECK(got.kind == Kind::command && selvary::optionOf(got.command) == firstCommand,
               "command not the one asked");
  } else {
    FUZZ_CHECK(got.kind == Kind::start && got.command == Command::none, "no arguments is no plain start");
  }
  return 0;
}
