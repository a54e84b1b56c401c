/*
 * Turns a date and the JSON of its pick into the plain values the window shows. dayView gets its
 * texts through quoteTextOf and its paging flags by comparing dates as text, which relies on the
 * YYYY-MM-DD form. Nothing is kept between calls.
 */
#include "app/ui/day_view.h"

#include "app/ui/days.h"
#include "core/json_read.h"

namespace selvary {
namespace {

constexpr const char* kTodaySuffix = " (today)";

}  // namespace

QuoteText quoteTextOf(const std::string& json) {
  QuoteText out;
  out.quote = jsonTextMember(json, "text");
  if (!out.quote.empty()) {
    std::string title = jsonTextMember(json, "title");
    std::string when = jsonTextMember(json, "when");
    out.attribution = std::string("\u2014 ") + kTeacherName;
    if (!title.empty()) out.attribution += ", " + title;
    if (!when.empty()) out.attribution += "\n" + when;
  }
  return out;
}

DayView dayView(const std::string& date, const std::string& today, const std::string& pickJson) {
  DayView v;
  v.isToday = date == today;
  v.heading = dayHeading(date) + (v.isToday ? kTodaySuffix : "");
  v.canGoBack = date > kFirstContentDay;
  v.canGoForward = date < today;
  QuoteText t = quoteTextOf(pickJson);
  // Heading and paging flags are already set here, so a day can be paged past while its quote
  // loads.
  if (t.quote.empty()) {
    v.quote = kQuoteLoadingText;
    return v;
  }
  v.quote = t.quote;
  v.attribution = t.attribution;
  v.copyText = t.quote + "\n" + t.attribution;
  v.link = jsonTextMember(pickJson, "link");
  v.canHear = !v.link.empty();
  return v;
}

}  // namespace selvary
