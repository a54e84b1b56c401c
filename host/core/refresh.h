// The refresh cycle: decides when a new wallpaper is due, asks the page to draw
// it, and applies the picture that comes back.
//
// Everything the cycle needs from the desktop (the page, the wallpaper setter,
// the screen size, the clock, the data folder) is handed in as an operation, so
// tests drive every path without a desktop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace selvary {

// Name of the data folder under the per-user data location.
inline constexpr const char* kHomeName = "Venrald Selvary";
// State file in the data folder: render key, a line feed, path of the picture.
inline constexpr const char* kStateFile = "showing.txt";

// The per-user data folder: $LOCALAPPDATA when set, else $XDG_DATA_HOME
// (default ~/.local/share), joined with "Venrald Selvary". Every call creates
// the folder and missing parents (0755), ignores failure and returns the path.
std::string home();

// The day in India Standard Time (UTC+05:30, no daylight saving) as YYYY-MM-DD.
std::string todayIST(std::time_t now);
std::string todayIST();

// "%s|%dx%d": date key, screen width, screen height.
std::string renderKey(std::string_view date, int width, int height);

// The script that asks the page for a picture: window.svRun(W,H,"DATE").
std::string runScript(int width, int height, std::string_view date);

// Standard Base64 with "=" padding; CR and LF are skipped. nullopt when the
// text is not valid Base64.
std::optional<std::string> decodeBase64(std::string_view text);

struct Screen {
  int width = 0;
  int height = 0;
};

// Operations the cycle calls. Leave `now` or `home` empty for the real clock and
// the real data folder.
struct CycleOps {
  // Queues, for the UI thread, the evaluation of a script in the page; must not
  // wait for the page.
  std::function<void(const std::string& script)> runPage;
  // Makes the file at the given full path the desktop wallpaper.
  std::function<void(const std::string& path)> setWallpaper;
  // The primary screen's size in device pixels.
  std::function<Screen()> screen;
  // Current Unix time in seconds.
  std::function<std::time_t()> now;
  // The data folder (created on each call).
  std::function<std::string()> home;
};

// What the cycle holds, copied out under the lock.
struct CycleState {
  std::string lastKey;
  std::string lastFile;
  std::string lastLink;
  bool rendering = false;
};

class Cycle {
 public:
  explicit Cycle(CycleOps ops);

  // Reads "showing.txt" into lastKey and lastFile. Called once, at start-up.
  void restore();

  // Asks the page for a picture when the render key changed, or always when
  // force is set; does nothing while a render is outstanding.
  void check(bool force);

  // The page's answer: render key, picture as a data URL, lecture link. Three
  // empty texts mean the render failed. Applies the picture and records it.
  void done(const std::string& key, const std::string& dataUrl, const std::string& link);

  // The lecture link of the quote now showing (empty until a picture is applied).
  std::string lastLink();

  CycleState state();

 private:
  std::string dataFolder();
  std::time_t clock();

  CycleOps ops_;
  std::mutex stateLock;
  std::string lastKey_;
  std::string lastFile_;
  std::string lastLink_;
  bool rendering_ = false;
};

// Calls a function every period on a thread of its own. The first call comes one
// period after start; the next wait begins only when a call has returned, so
// calls never pile up behind a slow one. Stopping wakes the thread at once.
class Ticker {
 public:
  Ticker(std::chrono::milliseconds period, std::function<void()> tick);
  ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // Ends the thread after the call in progress, if any, returns. Idempotent.
  void stop();

 private:
  void run();

  std::chrono::milliseconds period_;
  std::function<void()> tick_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// The minute ticker of the refresh cycle.
inline constexpr std::chrono::milliseconds kTickPeriod{60'000};

}  // namespace selvary
