/*
 * Passes one command at a time from the threads that offer them to the loop that runs them. A
 * mutex guards a single slot and a busy flag: offer fills the slot, next empties it and sets the
 * flag, and the following call of next clears the flag, which is how the gate learns that a
 * command has ended.
 */
#include "app/commands/command_loop.h"

#include "platform/texts.h"

namespace selvary {

bool ClickGate::offer(Command c) {
  std::lock_guard<std::mutex> g(m_);
  if (running_ || pending_ != Command::none || c == Command::none) return false;
  pending_ = c;
  cv_.notify_one();
  return true;
}

bool ClickGate::idle() {
  std::lock_guard<std::mutex> g(m_);
  return !running_ && pending_ == Command::none;
}

Command ClickGate::next() {
  std::unique_lock<std::mutex> l(m_);
  running_ = false;
  // The condition also catches a click offered before this wait began, whose notify nobody heard.
  cv_.wait(l, [&] { return pending_ != Command::none; });
  Command c = pending_;
  pending_ = Command::none;
  running_ = true;
  return c;
}

void hearLink(const std::string& link, const std::function<void(const std::string& link)>& openLink) {
  if (!link.empty()) openLink(link);
}

bool runCommand(Command c, const TrayOps& ops) {
  switch (c) {
    case Command::listen:
      hearLink(ops.lastLink(), ops.openLink);
      return true;
    case Command::showAgain:
      ops.check(true);
      return true;
    case Command::stop:
      ops.end();
      return false;
    case Command::remove:
      // The entry goes before the message, which blocks until the user closes it; ending comes
      // last.
      ops.removeAutostart();
      ops.message(desktop::kRemovedText);
      ops.end();
      return false;
    case Command::none:
      return true;
  }
  return true;
}

void commandLoop(ClickGate& gate, const TrayOps& ops) {
  while (runCommand(gate.next(), ops)) {
  }
}

}  // namespace selvary
