/*
 * Judges dates given as YYYY-MM-DD text and words them for the user. checkDay sorts a date into
 * one of four outcomes, dayProblem turns the three bad ones into a message, and dayHeading writes
 * a date out in English. The clock is not read here: today comes from the caller.
 */
#include "app/ui/days.h"

#include "app/render/render_options.h"
#include "core/calendar.h"

namespace selvary {
namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Starts on Monday because weekdayOf gives 0 for Monday.
constexpr const char* kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

}  // namespace

DayCheck checkDay(const std::string& iso, const std::string& today) {
  // Has to come first: the comparisons below mean nothing for other texts.
  if (!validDate(iso)) return DayCheck::malformed;
  // Valid YYYY-MM-DD texts sort as their days do.
  if (iso > today) return DayCheck::future;
  if (iso < kFirstContentDay) return DayCheck::beforeContent;
  return DayCheck::ok;
}

std::string dayProblem(DayCheck check, const std::string& iso) {
  switch (check) {
    case DayCheck::malformed:
      return "\u2018" + iso + "\u2019 is not a date (write it as YYYY-MM-DD)";
    case DayCheck::future:
      return iso + " is still to come: there is no quote for it yet";
    case DayCheck::beforeContent:
      return iso + " is before the first day of Selvary\u2019s quotes (" + kFirstContentDay + ")";
    case DayCheck::ok:
      break;
  }
  return {};
}

std::string dayHeading(const std::string& iso) {
  std::optional<CivilDay> day = validDate(iso) ? parseIsoDate(iso) : std::nullopt;
  // A text that is no date comes back unchanged as the heading.
  if (!day) return iso;
  return std::string(kWeekdays[weekdayOf(daysFromCivil(*day))]) + " " + std::to_string(day->day) + " " +
         kMonths[day->month - 1] + " " + std::to_string(day->year);
}

}  // namespace selvary
