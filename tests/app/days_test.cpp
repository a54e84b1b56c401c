// The days the window pages through: dates, their limits, what the window
// shows of a day, and where the calendar page lies on a wallpaper.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/days.h"
#include "app/render/page_rect.h"
#include "app/render/render_options.h"
#include "app/ui/day_view.h"

namespace selvary {
namespace {

TEST(Days, StepsAcrossMonthsYearsAndLeapDays) {
  struct Case {
    const char* from;
    int days;
    const char* to;
  } cases[] = {
      {"2026-12-16", -1, "2026-12-15"}, {"2026-03-01", -1, "2026-02-28"}, {"2028-03-01", -1, "2028-02-29"},
      {"2026-12-31", 1, "2027-01-01"},  {"2027-01-01", -1, "2026-12-31"}, {"2026-01-31", 30, "2026-03-02"},
  };
  for (const Case& c : cases) EXPECT_EQ(addDays(c.from, c.days), c.to) << c.from << " " << c.days;
}

TEST(Days, HeadingsAreEnglishWhateverTheLocale) {
  EXPECT_EQ(dayHeading("2026-11-30"), "Monday 30 November 2026");
  EXPECT_EQ(dayHeading("2028-02-29"), "Tuesday 29 February 2028");
}

// What the window shows: the limits on paging, and a quote whose day has no
// link cannot be heard (rather than opening nothing).
TEST(DayView, LimitsAndTheQuoteOfTheDay) {
  const std::string today = "2026-12-16";
  const std::string pick =
      R"({"text":"Stillness is a skill.","title":"The Quiet Hour \u00b7 Talk 12","when":"3 March 2009, Pune",)"
      R"("link":"https://talks.example/12#t=95"})";

  DayView now = dayView(today, today, pick);
  EXPECT_EQ(now.heading, "Wednesday 16 December 2026 (today)");
  EXPECT_TRUE(now.isToday);
  EXPECT_TRUE(now.canGoBack);
  EXPECT_FALSE(now.canGoForward);
  EXPECT_EQ(now.quote, "Stillness is a skill.");
  EXPECT_EQ(now.attribution, "\u2014 Venrald, The Quiet Hour \u00b7 Talk 12\n3 March 2009, Pune");
  EXPECT_EQ(now.copyText, "Stillness is a skill.\n\u2014 Venrald, The Quiet Hour \u00b7 Talk 12\n3 March 2009, Pune");
  EXPECT_EQ(now.link, "https://talks.example/12#t=95");
  EXPECT_TRUE(now.canHear);

  DayView past = dayView("2026-12-14", today, pick);
  EXPECT_EQ(past.heading, "Monday 14 December 2026");
  EXPECT_FALSE(past.isToday);
  EXPECT_TRUE(past.canGoBack && past.canGoForward);

  DayView first = dayView(kFirstContentDay, today, pick);
  EXPECT_FALSE(first.canGoBack);
  EXPECT_TRUE(first.canGoForward);

  DayView noLink = dayView("2026-12-14", today, R"({"text":"Stillness is a skill.","title":"T","link":""})");
  EXPECT_EQ(noLink.quote, "Stillness is a skill.");
  EXPECT_EQ(noLink.link, "");
  EXPECT_FALSE(noLink.canHear);

  // Before the page answers: a note, nothing to copy or hear.
  DayView waiting = dayView("2026-12-14", today, "");
  EXPECT_EQ(waiting.quote, kQuoteLoadingText);
  EXPECT_EQ(waiting.copyText, "");
  EXPECT_FALSE(waiting.canHear);
}

// The page's trim on the wallpaper: the rectangles are those the page's own
// placement (page/compose.js) gives for these screens.
TEST(PageRect, FindsThePageOnTheWallpaper) {
  struct Case {
    int w, h;
    PixelRect want;
  } cases[] = {
      {1920, 1080, {507, 188, 907, 639}},
      {1366, 768, {360, 134, 646, 455}},
      {1080, 1920, {87, 546, 907, 639}},
      {7680, 4320, {2026, 752, 3628, 2557}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    PixelRect r = pageRectOf(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
  // The wallpaper drawn for the window holds a page of the width asked for.
  for (int width : {560, 1120}) {
    PixelSize s = wallpaperSizeFor(width);
    PixelRect r = pageRectOf(s.width, s.height);
    EXPECT_NEAR(r.w, width, 2) << width;
    EXPECT_LE(r.x + r.w, s.width);
    EXPECT_LE(r.y + r.h, s.height);
  }
}

}  // namespace
}  // namespace selvary
