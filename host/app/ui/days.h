// Dates the window pages through and `--listen --date` accepts: calendar days
// as YYYY-MM-DD, from the content's first day up to today's India date.
#pragma once

#include <string>

namespace selvary {

// The first year of the quote lists: on this day every list stands at its
// first quote. Earlier dates would only repeat later years' quotes.
inline constexpr const char* kFirstContentDay = "2026-01-01";

enum class DayCheck { ok, malformed, future, beforeContent };
// Whether `iso` is a day that can be shown when today's India date is `today`.
DayCheck checkDay(const std::string& iso, const std::string& today);
// One line for the user about a day that is not ok.
std::string dayProblem(DayCheck check, const std::string& iso);

// The day as a heading: "Wednesday 16 December 2026". English names, as
// every text of the program; the locale plays no part.
std::string dayHeading(const std::string& iso);

}  // namespace selvary
