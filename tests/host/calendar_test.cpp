// Calendar arithmetic against days whose numbers and weekdays are known.
#include <gtest/gtest.h>

#include "core/calendar.h"

namespace selvary {
namespace {

struct Known {
  CivilDay day;
  // Days counted from 1970-01-01, so earlier days are negative: 1969-12-31 is -1.
  long long number;
  int weekday;  // 0 Monday
};

TEST(Calendar, KnownDaysRoundTrip) {
  const Known known[] = {
      {{1970, 1, 1}, 0, 3},           {{1969, 12, 31}, -1, 2},       {{2000, 2, 29}, 11016, 1},
      {{2000, 3, 1}, 11017, 2},       {{1900, 3, 1}, -25508, 3},     {{2026, 1, 1}, 20454, 3},
      {{2026, 12, 1}, 20788, 1},      {{2028, 2, 29}, 21243, 1},     {{9999, 12, 31}, 2932896, 4},
      {{1, 1, 1}, -719162, 0},
  };
  for (const Known& k : known) {
    SCOPED_TRACE(isoDate(k.day));
    EXPECT_EQ(daysFromCivil(k.day), k.number);
    EXPECT_EQ(civilFromDays(k.number), k.day);
    // Days before 1970 need a remainder that never goes negative: for -25508, (-25508 + 3) % 7 is
    // -4 in C++, while the weekday expected is 3.
    EXPECT_EQ(weekdayOf(k.number), k.weekday);
  }
}

// The leap-year pattern repeats every 400 years, so this span meets each case, with 2000 a leap
// year and 1900, 2100 and 2200 not.
TEST(Calendar, EveryDayOfFourHundredYearsFollowsTheOneBefore) {
  CivilDay previous = civilFromDays(daysFromCivil({1899, 12, 31}));
  for (long long n = daysFromCivil({1900, 1, 1}); n <= daysFromCivil({2300, 1, 1}); ++n) {
    CivilDay d = civilFromDays(n);
    // The step check below would accept 29 February 1900 after the 28th; this one refuses it.
    ASSERT_TRUE(validCivil(d)) << isoDate(d);
    ASSERT_EQ(daysFromCivil(d), n);
    // December needs its own case, since month + 1 would be 13.
    bool next = (d.day == previous.day + 1 && d.month == previous.month && d.year == previous.year) ||
                (d.day == 1 && d.month == previous.month + 1 && d.year == previous.year) ||
                (d.day == 1 && d.month == 1 && previous.month == 12 && d.year == previous.year + 1);
    ASSERT_TRUE(next) << isoDate(previous) << " then " << isoDate(d);
    previous = d;
  }
}

TEST(Calendar, ReadsOnlyRealIsoDays) {
  EXPECT_EQ(parseIsoDate("2026-12-01"), (CivilDay{2026, 12, 1}));
  EXPECT_EQ(parseIsoDate("2028-02-29"), (CivilDay{2028, 2, 29}));
  // "+026-12-01" has the right length, but its sign must not pass as a digit.
  for (const char* bad : {"2027-02-29", "1900-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "2026-1-01",
                          "2026/12/01", "2026-12-1x", "+026-12-01", "", "2026-12-010"}) {
    EXPECT_FALSE(parseIsoDate(bad)) << bad;
  }
}

}  // namespace
}  // namespace selvary
