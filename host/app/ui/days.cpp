#include "app/ui/days.h"

#include <glib.h>

#include "app/render/render_options.h"

namespace selvary {
namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// The date of a valid YYYY-MM-DD text; nullptr otherwise. Free with g_date_free.
GDate* dateOf(const std::string& text) {
  if (!validDate(text)) return nullptr;
  return g_date_new_dmy(static_cast<GDateDay>(std::stoi(text.substr(8, 2))),
                        static_cast<GDateMonth>(std::stoi(text.substr(5, 2))),
                        static_cast<GDateYear>(std::stoi(text.substr(0, 4))));
}

}  // namespace

DayCheck checkDay(const std::string& iso, const std::string& today) {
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
  GDate* date = dateOf(iso);
  if (!date) return iso;
  std::string out = std::string(kWeekdays[g_date_get_weekday(date) - 1]) + " " +
                    std::to_string(g_date_get_day(date)) + " " + kMonths[g_date_get_month(date) - 1] + " " +
                    std::to_string(g_date_get_year(date));
  g_date_free(date);
  return out;
}

}  // namespace selvary
