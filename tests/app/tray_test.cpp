// The tray menu's rows and its command loop, with fakes for what the commands
// reach (the refresh cycle, the link opener, the dialog, the end of the process).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/texts.h"
#include "app/ui/tray_menu.h"

namespace selvary {
namespace {

// The texts that name the platform, as each platform says them.
#ifdef _WIN32
constexpr const char* kStopTitle = "Stop Selvary (until Windows starts again)";
constexpr const char* kRemoveTitle = "Remove Selvary from this PC";
// Spelled out here instead of read from platform/texts.h, so a changed wording there fails
// EachCommandDoesItsWork until this copy is changed too.
constexpr const char* kRemoved =
    "Selvary will no longer start with Windows. Your current wallpaper stays until you change it.";
#else
constexpr const char* kStopTitle = "Stop Selvary (until you next log in)";
constexpr const char* kRemoveTitle = "Remove Selvary from this computer";
constexpr const char* kRemoved =
    "Selvary will no longer start when you log in. Your current wallpaper stays until you change it.";
#endif

using namespace std::chrono_literals;

TEST(TrayMenu, RowsTopToBottom) {
  std::vector<MenuRow> rows = menuRows("selvary.example");
  // Fatal on purpose: the loop below indexes `want` by the number of rows, so an eighth row would
  // read past the end of the table.
  ASSERT_EQ(rows.size(), 7u);
  struct Want {
    bool separator;
    const char* title;
    const char* hover;
    bool enabled;
    Command command;
  } want[] = {
      {false, "Version 1.0 \xC2\xB7 selvary.example", "Check this page for the latest version", false, Command::none},
      {true, "", "", false, Command::none},
      {false, "Hear today\xE2\x80\x99s quote", "Plays the lecture from the moment Ostran says it", true,
       Command::listen},
      {false, "Show today\xE2\x80\x99s quote again", "Puts today\xE2\x80\x99s quote back on the desktop", true,
       Command::showAgain},
      {true, "", "", false, Command::none},
      {false, kStopTitle, "", true, Command::stop},
      {false, kRemoveTitle, "", true, Command::remove},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows are counted from 1 in failure messages, so a failure at i = 2 reads as row 3, the
    // listen row.
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(rows[i].separator, want[i].separator);
    // For a separator only the flag is compared; the empty texts and Command::none in its `want`
    // entry are fillers.
    if (want[i].separator) continue;
    EXPECT_EQ(rows[i].title, want[i].title);
    EXPECT_EQ(rows[i].hover, want[i].hover);
    EXPECT_EQ(rows[i].enabled, want[i].enabled);
    EXPECT_EQ(rows[i].command, want[i].command);
  }
}

TEST(TrayMenu, TrayRowsReportTheirCommand) {
  std::vector<MenuRow> rows = menuRows("selvary.example");
  std::vector<desktop::TrayRow> tray = trayRows(rows);
  ASSERT_EQ(tray.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(tray[i].title, rows[i].title);
    EXPECT_EQ(tray[i].enabled, rows[i].enabled);
    // A row without a command, such as the version line or a separator, gets a negative id. The
    // other ids must lead back to the command of their own row.
    if (rows[i].command == Command::none) EXPECT_LT(tray[i].id, 0);
    else EXPECT_EQ(commandOfTrayId(tray[i].id), rows[i].command);
  }
  // Ids that belong to no row, below the range or beyond it, give no command.
  EXPECT_EQ(commandOfTrayId(-1), Command::none);
  EXPECT_EQ(commandOfTrayId(99), Command::none);
}

// What the commands did, in order.
struct Fakes {
  // Guards `log`, which the loop's thread writes while the test's thread may read it. `link` and
  // `duringMessage` have no lock, so they are set before the loop's thread starts.
  std::mutex m;
  std::vector<std::string> log;
  std::string link;
  std::function<void()> duringMessage;

  void note(const std::string& s) {
    std::lock_guard<std::mutex> g(m);
    log.push_back(s);
  }
  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> g(m);
    return log;
  }
  // The returned functions hold `this`, so the Fakes must outlive them and any thread that runs
  // them; the loop tests join before `f` goes away.
  TrayOps ops() {
    TrayOps o;
    o.lastLink = [this] { return link; };
    o.openLink = [this](const std::string& l) { note("open " + l); };
    o.check = [this](bool force) { note(force ? "check force" : "check"); };
    o.removeAutostart = [this] { note("remove autostart"); };
    o.message = [this](const std::string& text) {
      // Noted before the hook runs, and with the lock released again, so a hook that blocks keeps
      // nobody from reading the log.
      note("message " + text);
      if (duringMessage) duringMessage();
    };
    o.end = [this] { note("end"); };
    return o;
  }
};

TEST(TrayCommands, EachCommandDoesItsWork) {
  const std::string removed = std::string("message ") + desktop::kRemovedText;
  struct Case {
    Command command;
    std::string link;
    std::vector<std::string> log;
    bool goesOn;
  } cases[] = {
      {Command::listen, "", {}, true},  // nothing showing since the start: nothing to open
      {Command::listen, "https://talks.example/t/12#t=95", {"open https://talks.example/t/12#t=95"}, true},
      {Command::showAgain, "", {"check force"}, true},
      {Command::stop, "", {"end"}, false},
      {Command::remove, "", {"remove autostart", removed, "end"}, false},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so the log holds the work of one command only.
    Fakes f;
    f.link = c.link;
    EXPECT_EQ(runCommand(c.command, f.ops()), c.goesOn);
    EXPECT_EQ(f.seen(), c.log);
  }
  EXPECT_EQ(std::string(desktop::kRemovedText), kRemoved);
}

// Offers a click until the loop takes it (it may not be waiting yet).
void clickWhenWaiting(ClickGate& gate, Command c) {
  // Up to 2000 tries with 1 ms between them, ending at the first offer taken, so the click lands
  // once at most. Running out of tries is not reported here.
  for (int i = 0; i < 2000 && !gate.offer(c); ++i) std::this_thread::sleep_for(1ms);
}

TEST(TrayCommands, LoopRunsClicksUntilACommandEnds) {
  Fakes f;
  f.link = "https://talks.example/a";
  ClickGate gate;
  // A click before the loop runs (the program still starting) is taken and
  // waits for it; a second one is let go.
  EXPECT_TRUE(gate.idle());
  EXPECT_TRUE(gate.offer(Command::showAgain));
  EXPECT_FALSE(gate.offer(Command::listen));
  std::thread loop([&] { commandLoop(gate, f.ops()); });
  // Gives the loop's thread about two seconds or more to finish the early click before the next
  // ones are offered.
  for (int i = 0; i < 2000 && !gate.idle(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(gate.idle());
  clickWhenWaiting(gate, Command::listen);
  clickWhenWaiting(gate, Command::stop);
  loop.join();  // stop ended the loop
  // The listen click that was refused before the loop ran left no entry: the single "open" comes
  // from the later one, after "check force".
  EXPECT_EQ(f.seen(), (std::vector<std::string>{"check force", "open https://talks.example/a", "end"}));
  EXPECT_FALSE(gate.offer(Command::showAgain));  // nobody waits any more
}

TEST(TrayCommands, ClicksWhileTheRemoveMessageIsOpenAreLost) {
  Fakes f;
  ClickGate gate;
  // `open` tells the test that the message is showing; `close` lets the message return. Between
  // the two the loop's thread is held inside the remove command.
  std::promise<void> open, close;
  std::shared_future<void> closed = close.get_future().share();
  // Starts as true, so the check at the end passes only if the offers were really made and both
  // refused.
  std::atomic<bool> takenWhileOpen{true};
  f.duringMessage = [&] {
    // A promise can be set only once, so a second message in this test would throw here.
    open.set_value();
    closed.wait();
  };
  std::thread loop([&] { commandLoop(gate, f.ops()); });
  clickWhenWaiting(gate, Command::remove);
  // Without this wait the offers below could come before the message is up and test nothing.
  open.get_future().wait();
  // Not a fatal check: returning here would destroy `loop` unjoined, which ends the whole test
  // program.
  EXPECT_FALSE(gate.idle());  // what a forwarded command is answered
  takenWhileOpen = gate.offer(Command::showAgain) || gate.offer(Command::stop);
  // Has to come before the join, since the loop's thread cannot finish while the message waits for
  // it.
  close.set_value();
  loop.join();
  EXPECT_FALSE(takenWhileOpen);
  const std::string removed = std::string("message ") + desktop::kRemovedText;
  // No "check force" among the entries: the refused clicks were not kept and run after the message
  // closed.
  EXPECT_EQ(f.seen(), (std::vector<std::string>{"remove autostart", removed, "end"}));
}

}  // namespace
}  // namespace selvary
