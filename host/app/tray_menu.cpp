/*
 * Defines the menu and carries a choice from click to action. trayRows gives a command's row its
 * enum number as id, and commandOfTrayId turns such an id back into the command. ClickGate holds
 * at most one accepted command under its mutex, and commandLoop takes it with next and runs it on
 * its own thread.
 */
#include "app/tray_menu.h"

namespace selvary {

std::vector<MenuRow> menuRows(const std::string& siteHost) {
  return {
      {false, "Version 1.0 \u00B7 " + siteHost, "Check this page for the latest version", false, Command::none},
      {true, "", "", false, Command::none},
      {false, "Hear today\u2019s quote", "Plays the lecture from the moment Ostran says it", true, Command::listen},
      {false, "Show today\u2019s quote again", "Puts today\u2019s quote back on the desktop", true,
       Command::showAgain},
      {true, "", "", false, Command::none},
      {false, "Stop Selvary (until you next log in)", "", true, Command::stop},
      {false, "Remove Selvary from this computer", "", true, Command::remove},
  };
}

std::vector<desktop::TrayRow> trayRows(const std::vector<MenuRow>& rows) {
  std::vector<desktop::TrayRow> out;
  for (const MenuRow& r : rows) {
    out.push_back({r.separator, r.title, r.hover, r.enabled,
                   r.command == Command::none ? -1 : static_cast<int>(r.command)});
  }
  return out;
}

// Compared with the known commands rather than cast, so -1 or a number such as 7 gives none
// instead of an invalid Command.
Command commandOfTrayId(int id) {
  for (Command c : {Command::listen, Command::showAgain, Command::stop, Command::remove}) {
    if (static_cast<int>(c) == id) return c;
  }
  return Command::none;
}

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

// Asking for the next command is what marks the last one as finished, so only the command loop may
// call this. Clearing pending_ and setting running_ under one lock leaves no gap in which a second
// click could be accepted.
Command ClickGate::next() {
  std::unique_lock<std::mutex> l(m_);
  running_ = false;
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
      // The entry goes first, as message waits for the user, and end comes last because it may not
      // return.
      ops.removeAutostart();
      ops.message(kRemovedText);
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
