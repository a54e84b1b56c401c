// What the window says of a day, as plain values: its heading, quote,
// attribution and link from the day's pick, and where it may page to.
#pragma once

#include <string>

namespace selvary {

inline constexpr const char* kTeacherName = "Venrald";
// Shown while the page cannot yet say the day's quote (it is still loading).
inline constexpr const char* kQuoteLoadingText = "The quote is on its way\u2026";

struct QuoteText {
  std::string quote;
  std::string attribution;
};
// The quote and its attribution from the pick's JSON (fields text, title and
// when); both empty when the JSON is not a pick.
QuoteText quoteTextOf(const std::string& json);

// What the window shows of a day, given today's India date and the day's
// pick (empty while it is not known).
struct DayView {
  std::string heading;
  std::string quote;
  std::string attribution;
  std::string link;      // empty: the quote has none, or it is not known yet
  std::string copyText;  // the quote and its attribution as plain text
  bool isToday = false;
  bool canGoBack = false;
  bool canGoForward = false;
  bool canHear = false;  // a day whose quote has no link offers nothing to hear
};
DayView dayView(const std::string& date, const std::string& today, const std::string& pickJson);

}  // namespace selvary
