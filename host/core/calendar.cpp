/*
 * Converts between calendar dates, day numbers counted from 1970-01-01 and YYYY-MM-DD text.
 * daysFromCivil and civilFromDays undo each other, so day arithmetic can be done on the plain
 * number. parseIsoDate checks the form and then, through validCivil, that the day exists;
 * daysFromCivil and isoDate take their input as it is.
 */
#include "core/calendar.h"

#include <cstdio>

namespace selvary {
namespace {

// The civil-from-days arithmetic counts years from 1 March, so that the leap
// day falls at the end of its year; eras of 400 years repeat exactly.
constexpr std::int64_t kDaysPerEra = 146'097;
// 1970-01-01 counted from 0000-03-01.
constexpr std::int64_t kEpochShift = 719'468;

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

// Rounds down instead of toward zero, so that negative years land in the right era: floorDiv(-1,
// 400) is -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::int64_t daysFromCivil(const CivilDay& d) {
  const std::int64_t y = d.month <= 2 ? d.year - 1 : d.year;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t monthFromMarch = d.month > 2 ? d.month - 3 : d.month + 9;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31 for
  // April, 61 for May.
  const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + d.day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * kDaysPerEra + dayOfEra - kEpochShift;
}

CivilDay civilFromDays(std::int64_t days) {
  const std::int64_t z = days + kEpochShift;
  const std::int64_t era = floorDiv(z, kDaysPerEra);
  const std::int64_t dayOfEra = z - era * kDaysPerEra;
  // Takes out the leap days so that dividing by 365 gives the year; the last term keeps day
  // 146096, the era's final leap day, in year 399 instead of 400.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  CivilDay out;
  out.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  out.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  out.year = static_cast<int>(yearOfEra + era * 400 + (out.month <= 2 ? 1 : 0));
  return out;
}

bool validCivil(const CivilDay& d) {
  // The month is tested before daysInMonth uses it as an index.
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= daysInMonth(d.year, d.month);
}

int weekdayOf(std::int64_t days) {
  // 1970-01-01 was a Thursday.
  std::int64_t w = (days + 3) % 7;
  // The remainder keeps the sign of its dividend, so days before 1970 may need the shift: -4 gives
  // -1, then 6, a Sunday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

std::string isoDate(const CivilDay& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::optional<CivilDay> parseIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t from, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  CivilDay d;
  if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day)) return std::nullopt;
  if (!validCivil(d)) return std::nullopt;
  return d;
}

}  // namespace selvary
