// The window a user opens from the applications menu (or the no-tray notice):
// today's picture, the quote as text and the four commands as buttons.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/tray_menu.h"
#include "platform/linux/small_window.h"

namespace selvary {

inline constexpr const char* kWindowTitle = "Selvary";
inline constexpr const char* kTeacherName = "Venrald";
// Shown while the page cannot yet say today's quote (it is still loading).
inline constexpr const char* kQuoteLoadingText = "Today\u2019s quote is on its way\u2026";

// Asks for the JSON of today's pick (the page's window.pick result) and hands
// it to `answer` on the UI thread; an empty text when there is none yet.
using PickSource = std::function<void(std::function<void(const std::string& json)> answer)>;

struct QuoteText {
  std::string quote;
  std::string attribution;
};
// The quote and its attribution from the pick's JSON (fields text, title and
// when); both empty when the JSON is not a pick.
QuoteText quoteTextOf(const std::string& json);

struct QuoteWindowOps {
  PickSource pick;
  // Path of the picture now on the desktop; empty when none.
  std::function<std::string()> picture;
  // A button was pressed (handed on like a tray click).
  std::function<void(Command)> command;
};

class QuoteWindow {
 public:
  explicit QuoteWindow(QuoteWindowOps ops);
  // Opens the window or brings it to the front; `startupId` is the
  // launcher's startup id or activation token when a start asked for it.
  // UI thread.
  void open(const std::string& startupId = "");

 private:
  void refresh();

  QuoteWindowOps ops_;
  std::unique_ptr<desktop::SmallWindow> window_;
  std::string shownPicture_;
  QuoteText text_;
  bool asking_ = false;
};

}  // namespace selvary
