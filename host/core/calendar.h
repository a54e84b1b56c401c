// Calendar days as plain numbers: the proleptic Gregorian calendar counted in
// days from 1970-01-01, so dates can be named, checked, stepped and given a
// weekday without the C library's time zones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace selvary {

struct CivilDay {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  bool operator==(const CivilDay&) const = default;
};

// Days since 1970-01-01 (negative before it).
std::int64_t daysFromCivil(const CivilDay& d);
CivilDay civilFromDays(std::int64_t days);

// Whether the day exists (month 1..12, day within its month, leap years).
bool validCivil(const CivilDay& d);
// 0 for Monday .. 6 for Sunday.
int weekdayOf(std::int64_t days);

// YYYY-MM-DD for years 0..9999.
std::string isoDate(const CivilDay& d);
// The day of a YYYY-MM-DD text of ten characters; nothing when it is not one
// or names no day.
std::optional<CivilDay> parseIsoDate(const std::string& text);

}  // namespace selvary
