// One Selvary per login session, found on the session bus under the
// application ID; later starts hand their command to it there.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace selvary {

// Names of the actions the running instance offers on the bus: the four
// commands and the window.
inline constexpr const char* kListenAction = "listen";
inline constexpr const char* kShowAgainAction = "show-again";
inline constexpr const char* kStopAction = "stop";
inline constexpr const char* kRemoveAction = "remove";
inline constexpr const char* kWindowAction = "window";
// Hears the quote of a past day or today: its parameter is the day
// (YYYY-MM-DD) where the other actions carry the startup id.
inline constexpr const char* kListenDayAction = "listen-day";

// Set in the environment of a start from the applications menu's entry: a
// start that finds Selvary already running then opens its window instead of
// ending silently.
inline constexpr const char* kFromMenuVariable = "SELVARY_FROM_MENU";

// `failed`: an instance owns the name but did not take the request (it does
// not answer, or is of a version without that action). `dropped`: it
// answered, but was busy with another command and let this one go, as it
// lets a tray click go then.
enum class Forwarded { delivered, notRunning, noBus, failed, dropped };

// Says whether a forwarded action was taken; called before the action is
// carried out, since a command may end the process.
using Answer = std::function<void(bool taken)>;

// Asks the running instance to carry out an action and waits until it has
// said whether it takes it (not until the action is done). Each action carries the
// launcher's startup id or activation token (may be empty): the running
// instance ends the launch feedback with it, and the window takes it to come
// to the front.
Forwarded forwardAction(const std::string& action, const std::string& startupId = "");

// Starts the program at `program` with no arguments, detached from this
// process and its terminal (standard output and error go nowhere), with
// `variable`=1 added to its environment. False when it could not be started.
bool startDetachedWith(const std::string& program, const char* variable);

// The launcher's token for this start (on Wayland the activation token, on
// X11 the startup notification id); empty when started otherwise.
std::string launchFeedbackId();
// Ends the launch feedback of a start that handed its command on and shows no
// window of its own. UI thread.
void endLaunchFeedback(const std::string& id);

class Instance {
 public:
  enum class Claim { primary, elsewhere, noBus };

  // Takes the application ID on the session bus. The handler (setHandler)
  // runs on the UI thread with the name of each action another start asks
  // for, its startup id, and where to answer whether it is taken (the
  // applications menu's launchers use the standard interface, which carries
  // no answer: theirs goes nowhere). Until it is set, requests are dropped.
  static std::unique_ptr<Instance> claim(Claim& result);
  ~Instance();

  void setHandler(
      std::function<void(const std::string& action, const std::string& startupId, const Answer& answer)> onAction);
  // Sends what is queued on the bus (the answers to forwarded commands); for
  // the end of the process, which does not wait for anything else. Any thread.
  void flush();

  struct Impl;

 private:
  explicit Instance(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvary
