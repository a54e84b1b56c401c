// The window a user opens from the applications menu (or the no-tray notice):
// a day's picture and quote, paged back through past days, with the quote's
// link, a copy of its text and the program's commands as buttons.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/commands/command_loop.h"
#include "app/ui/day_view.h"
#include "platform/small_window.h"

namespace selvary {

inline constexpr const char* kWindowTitle = "Selvary";
struct QuoteWindowOps {
  // Today's date in India.
  std::function<std::string()> today;
  // The JSON of the pick of `date` (the page's window.pick result), handed to
  // `answer` on the UI thread; an empty text when there is none.
  std::function<void(const std::string& date, std::function<void(const std::string& json)> answer)> pick;
  // The wallpaper of `date` drawn at width x height as JPEG bytes, handed to
  // `answer` on the UI thread; empty when none was drawn. A later call may
  // replace one that has not been drawn yet, which is then answered empty.
  std::function<void(const std::string& date, int width, int height, std::function<void(const std::string& jpeg)> answer)>
      render;
  // The page's answer, as JSON, to a call of its own (a script expression
  // that answers at once), handed to `answer` on the UI thread; an empty
  // text when there is none.
  std::function<void(const std::string& script, std::function<void(const std::string& json)> answer)> ask;
  // Path of the picture now on the desktop; empty when none.
  std::function<std::string()> picture;
  // Opens a quote's link with the user's handler.
  std::function<void(const std::string& link)> openLink;
  // One of the program's commands was pressed (handed on like a tray click).
  std::function<void(Command)> command;
};

class QuoteWindow {
 public:
  explicit QuoteWindow(QuoteWindowOps ops);
  // Opens the window on today or brings it to the front; `startupId` is the
  // launcher's startup id or activation token when a start asked for it.
  // UI thread.
  void open(const std::string& startupId = "");
  // Opens the link of the quote of `date`, when that is a day there is a
  // quote for; the window need not be open. UI thread.
  void hearDay(const std::string& date);

 private:
  std::string shownDate() const;
  void go(const std::string& date);
  void update();
  void showCode(const std::string& date, const DayView& view, desktop::WindowContent& content);

  QuoteWindowOps ops_;
  std::unique_ptr<desktop::SmallWindow> window_;
  // The day shown; empty: today, whichever day that is.
  std::string shown_;
  // The last pick and the last drawn past day that came back, with their dates.
  std::string pickDate_;
  std::string pickJson_;
  std::string drawnDate_;
  std::string drawnJpeg_;
  bool picking_ = false;
  // The past day whose picture was asked for and has not come; empty: none.
  std::string drawingDate_;
  // The listen code shows in place of the page; the last one that came back
  // and the page's call it answered (day, least module, room).
  bool scanning_ = false;
  std::string codeScript_;
  std::string codePng_;
  bool asking_ = false;
};

}  // namespace selvary
