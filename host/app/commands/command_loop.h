// The command loop: the program's four commands, from the tray, the window
// and later starts, carried out one at a time.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace selvary {

enum class Command { none, listen, showAgain, stop, remove };

// Hands clicks from the UI thread to the command loop. A click is taken only
// while the loop waits for one; clicks that come while a command runs are
// dropped, never queued.
class ClickGate {
 public:
  // From the menu (any thread). Returns whether the click was taken.
  bool offer(Command c);
  // Whether a click offered now would be taken. Only the command loop can
  // change that in the meantime, and only from busy to idle. A click that
  // comes before the loop first asks for one (the program still starting)
  // is taken and waits for it.
  bool idle();
  // Blocks until a click is taken.
  Command next();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool running_ = false;  // a command is under way: clicks are let go
  Command pending_ = Command::none;
};

struct TrayOps {
  std::function<std::string()> lastLink;
  std::function<void(const std::string& link)> openLink;
  std::function<void(bool force)> check;
  std::function<void()> removeAutostart;
  // Shows the text and returns once the user has closed it.
  std::function<void(const std::string& text)> message;
  // Ends the program (exit code 0); does not return in the real program.
  std::function<void()> end;
};

// Opens a quote's link; nothing when it has none. The tray's listen row and
// the window's Hear button both come here.
void hearLink(const std::string& link, const std::function<void(const std::string& link)>& openLink);

// Carries out one command; returns false when the program is to end.
bool runCommand(Command c, const TrayOps& ops);

// The command loop: waits for a click, carries it out to the end, and waits
// again, until a command ends the program.
void commandLoop(ClickGate& gate, const TrayOps& ops);

}  // namespace selvary
