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
#include <set>
#include <thread>
#include <vector>

#include "core/layout.h"
#include "core/page_wire.h"

namespace selvary {

// Name of the data folder under the per-user data location.
inline constexpr const char* kHomeName = "Venrald Selvary";
// State file in the data folder: render key, a line feed, path of the picture.
inline constexpr const char* kStateFile = "showing.txt";

// The per-user data folder: the platform's data base (dataBase in
// platform/data_folder.h) joined with "Venrald Selvary". Every call creates
// the folder and missing parents, the user's alone, ignores failure and
// returns the path. Whether an existing folder may be trusted is
// folderDistrust's question.
std::string home();

// The day in India Standard Time (UTC+05:30, no daylight saving) as YYYY-MM-DD.
std::string todayIST(std::time_t now);
std::string todayIST();

struct Screen {
  int width = 0;
  int height = 0;
};

// What the desktop made of a picture it was asked to show.
struct Applied {
  bool ok = true;
  std::string reason;  // why not, when !ok
};

// The pictures of several monitors: each monitor with its page's file, and
// the picture spanning the layout (empty when it could not be made).
struct PlacedPicture {
  Monitor monitor;
  std::string path;
};
struct PictureSet {
  std::vector<PlacedPicture> monitors;
  std::string spanned;
};

// Operations the cycle calls. Leave `now` or `home` empty for the real clock
// and the real data folder, `log` or `notApplied` empty for none.
struct CycleOps {
  // Asks the page for a picture; must not wait for the page. `finished` is
  // called exactly once, later, from a thread that may wait (never the UI
  // thread): with the picture, or with a failure when the page cannot give
  // it in bounded time. The cycle keeps no watchdog of its own.
  std::function<void(int width, int height, const std::string& date,
                     std::function<void(const RenderResult&)> finished)>
      render;
  // Asks the page for the lecture link of a date's pick, without drawing;
  // `finished` as for render, with an empty text when there is none.
  std::function<void(const std::string& date, std::function<void(const std::string& link)> finished)> link;
  // Makes the file at the given full path the desktop wallpaper. Called
  // without any lock of the cycle held: it may wait for the UI thread, which
  // reads the cycle's state. It must come back in bounded time.
  std::function<Applied(const std::string& path)> setWallpaper;
  // The picture at path was written but the desktop did not take it.
  std::function<void(const std::string& path, const std::string& reason)> notApplied;
  // The primary screen's size in device pixels; called under the state lock,
  // so it must not wait for another thread.
  std::function<Screen()> screen;
  // Every monitor, the primary one first. Left empty, or when it gives no
  // monitor, the cycle draws for `screen` alone.
  std::function<Layout()> monitors;
  // The picture spanning a layout of several monitors, made from each page
  // size's picture; a failure when it cannot be made.
  std::function<RenderResult(const Layout& layout, const PagePictures& pages)> compose;
  // Sets the pictures of several monitors; one monitor's goes to setWallpaper.
  std::function<Applied(const PictureSet& pictures)> setWallpapers;
  // Current Unix time in seconds: names the day and the picture files.
  std::function<std::time_t()> now;
  // The data folder (created on each call).
  std::function<std::string()> home;
  // Records a fault; called once per distinct fault until a picture is
  // applied. It may be called with the state lock held: it must not wait.
  std::function<void(const std::string& text)> log;
};

// What the cycle holds, copied out under the lock.
struct CycleState {
  std::string lastKey;
  std::string lastFile;  // the first monitor's picture
  std::vector<std::string> lastFiles;  // every picture of the key, lastFile first
  std::string lastLink;
  bool rendering = false;
};

class Cycle {
 public:
  explicit Cycle(CycleOps ops);

  // Reads "showing.txt" into lastKey and lastFiles, and removes the
  // program's own pictures and files cut short that it does not name (none
  // when it is there but cannot be read). Called once, at start-up.
  void restore();

  // Asks the page for a picture when the render key changed, or always when
  // force is set; does nothing while a render is outstanding (its answer,
  // which always comes, opens the cycle again).
  void check(bool force);

  // The page's ready signal: a check, and when the picture showing is
  // today's but its link is not known (after a restart), the link is asked
  // for.
  void ready();

  // The lecture link of the quote now showing (empty until known).
  std::string lastLink();

  CycleState state();

 private:
  void finish(unsigned long long render, const RenderResult& result);
  // The render under way: its layout and key, the page sizes it needs, the
  // pages drawn so far and the first page's link.
  struct Pending {
    Layout layout;
    std::string date;
    std::string key;
    std::vector<Size> sizes;
    PagePictures pages;
    std::string link;
  };
  void apply(Pending done);
  Layout layout();
  void linkFound(const std::string& key, const std::string& link);
  // Logs a fault unless it was logged since the last applied picture.
  void fault(const std::string& text);
  std::string dataFolder();
  std::optional<Showing> readState(const std::string& folder);
  // Removes the program's own files in the folder that `keep` does not name.
  void tidy(const std::string& folder, const std::vector<std::string>& keep);
  std::time_t clock();

  CycleOps ops_;
  std::mutex stateLock;
  std::string lastKey_;
  std::vector<std::string> lastFiles_;
  std::string lastLink_;
  // The pictures the desktop shows: the last set it took (after a restart,
  // what the state file says it shows).
  std::vector<std::string> shown_;
  bool rendering_ = false;
  Pending pending_;
  // Numbers the renders: an answer counts only for the render under way.
  unsigned long long renderNumber_ = 0;
  // Guards logged_ alone, so a fault can be told while the state lock is free.
  std::mutex faultLock_;
  std::set<std::string> logged_;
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
