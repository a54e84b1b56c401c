// The layout's pages, key, spanned picture and state text.
#include "core/layout.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/own_files.h"
#include "core/page_wire.h"

namespace selvary {
namespace {

const Monitor kLandscape{"HDMI-1", 0, 0, 1920, 1080};
const Monitor kPortrait{"DP-1", 1920, 0, 1080, 1920, 1, 1};

TEST(Layout, OneMonitorIsTodaysKeyAndNeedsNoSpannedPicture) {
  Layout one{kLandscape};
  EXPECT_EQ(layoutKey("2026-12-16", one), renderKey("2026-12-16", 1920, 1080));
  EXPECT_EQ(pageSizes(one), (std::vector<Size>{{1920, 1080}}));
  EXPECT_FALSE(needsSpanned(one));
  // A monitor somewhere other than 0,0 and with a scale keys the same: one
  // screen's picture depends on its pixels alone.
  Monitor moved{"eDP-1", 100, 50, 2560, 1600, 2};
  EXPECT_EQ(layoutKey("2026-12-16", {moved}), "2026-12-16|2560x1600");
}

TEST(Layout, SameSizesShareAPageAndAPortraitGetsItsOwn) {
  Monitor twin = kLandscape;
  twin.x = 1920;
  twin.name = "HDMI-2";
  EXPECT_EQ(pageSizes({kLandscape, twin}), (std::vector<Size>{{1920, 1080}}));
  EXPECT_EQ(pageSizes({kLandscape, kPortrait, twin}), (std::vector<Size>{{1920, 1080}, {1080, 1920}}));
  EXPECT_EQ(pageSizes({{"off", 0, 0, 0, 0}, kPortrait}), (std::vector<Size>{{1080, 1920}}));
}

TEST(Layout, KeyNamesEveryMonitorAndChangesWithTheLayout) {
  Layout two{kLandscape, kPortrait};
  const std::string key = layoutKey("2026-12-16", two);
  EXPECT_EQ(key, "2026-12-16|1920x1080+0+0=HDMI-1,1080x1920+1920+0=DP-1");

  auto changed = [&](auto change) {
    Layout l = two;
    change(l);
    return layoutKey("2026-12-16", l);
  };
  EXPECT_NE(changed([](Layout& l) { l[1].x = 0, l[1].y = 1080; }), key);
  EXPECT_NE(changed([](Layout& l) { std::swap(l[1].width, l[1].height); }), key);
  EXPECT_NE(changed([](Layout& l) { l[1].scale = 1.5; }), key);
  EXPECT_NE(changed([](Layout& l) { l[1].name = "DP-2"; }), key);
  EXPECT_NE(layoutKey("2026-12-17", two), key);
  // A name cannot break the key's line or its separators.
  EXPECT_EQ(changed([](Layout& l) { l[1].name = "a\nb,c|d"; l[1].scale = 1.25; }),
            "2026-12-16|1920x1080+0+0=HDMI-1,1080x1920+1920+0*1.25=abcd");
}

TEST(Layout, SpannedPictureKeepsEveryPageWholeAndSharpOnTheSharpestMonitor) {
  struct Case {
    const char* what;
    Layout layout;
    int width, height;
    std::vector<Rect> places;
  };
  const Case cases[] = {
      {"landscape and portrait", {kLandscape, kPortrait}, 3000, 1920, {{0, 0, 1920, 1080}, {1920, 0, 1080, 1920}}},
      {"different sizes, one above the other",
       {{"A", 0, 0, 2560, 1440}, {"B", 320, 1440, 1920, 1080}},
       2560, 2520, {{0, 0, 2560, 1440}, {320, 1440, 1920, 1080}}},
      // 2880 x 1800 at scale 2 covers 1440 x 900 of the layout: drawn at
      // factor 2 it gets all its pixels; the scale-1 monitor's page is
      // enlarged to twice its size, which the desktop shrinks back.
      {"scales 1 and 2",
       {{"A", 0, 0, 2560, 1440}, {"B", 2560, 0, 2880, 1800, 2}},
       8000, 2880, {{0, 0, 5120, 2880}, {5120, 0, 2880, 1800}}},
      {"fractional scale",
       {{"A", 0, 0, 1920, 1080, 1.5}, {"B", 1280, 0, 1920, 1080}},
       4800, 1620, {{0, 0, 1920, 1080}, {1920, 0, 2880, 1620}}},
      {"layout not at the origin",
       {{"A", -1080, 0, 1080, 1920}, {"B", 0, 0, 1920, 1080}},
       3000, 1920, {{0, 0, 1080, 1920}, {1080, 0, 1920, 1080}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = spannedGeometry(c.layout);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, c.width);
    EXPECT_EQ(s->height, c.height);
    EXPECT_EQ(s->places, c.places);
    for (std::size_t i = 0; i < c.layout.size(); ++i) {
      const Monitor& m = c.layout[i];
      const Rect& r = s->places[i];
      // The page's proportions: the whole page shows, nothing is cut.
      EXPECT_NEAR(double(r.width) / r.height, double(m.width) / m.height, 1e-3);
      // At least the monitor's own pixels.
      EXPECT_GE(r.width, m.width);
    }
  }
  EXPECT_FALSE(spannedGeometry({}));
}

TEST(Layout, SpannedPictureStaysWithinTheLargestTexture) {
  Layout three;
  for (int i = 0; i < 3; ++i) three.push_back({"M" + std::to_string(i), i * 7680, 0, 7680, 4320});
  auto s = spannedGeometry(three);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, kMaxSpannedSide);
  EXPECT_LT(s->factor, 1);
  // Touching monitors touch in the picture: no seam, no overlap.
  EXPECT_EQ(s->places[0].x + s->places[0].width, s->places[1].x);
  EXPECT_EQ(s->places[1].x + s->places[1].width, s->places[2].x);
  EXPECT_EQ(s->places[2].x + s->places[2].width, s->width);
}

TEST(Layout, ShowingTextKeepsTodaysFirstTwoLines) {
  EXPECT_EQ(showingText({"2026-12-16|1920x1080", {"/d/quote-1.jpg"}, std::nullopt}),
            "2026-12-16|1920x1080\n/d/quote-1.jpg");
  Showing many{"k", {"/d/quote-5.jpg", "/d/quote-5-1.jpg", "/d/quote-5-2.jpg"}, std::nullopt};
  auto back = readShowing(showingText(many));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->key, many.key);
  EXPECT_EQ(back->files, many.files);
  EXPECT_FALSE(back->shown);

  // Written by hand or by an older version: surrounding space and blank
  // lines are no pictures.
  auto edited = readShowing("k\n  /d/quote-1.jpg \r\n\n");
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->files, (std::vector<std::string>{"/d/quote-1.jpg"}));
  auto keyOnly = readShowing("k\n");
  ASSERT_TRUE(keyOnly);
  EXPECT_TRUE(keyOnly->files.empty());
  EXPECT_FALSE(readShowing("no line break"));
}

// A set the desktop did not take: the pictures it shows instead follow the
// set's lines, in a form that older versions (each line a picture, deleted
// only when it is a picture of the data folder) neither show nor delete.
TEST(Layout, ShowingTextNamesWhatTheDesktopShowsInstead) {
  // Paths as the program makes them, with the platform's separator.
  const std::string folder = "/d";
  const std::string q9 = desktop::joinPath(folder, "quote-9.jpg"), q91 = desktop::joinPath(folder, "quote-9-1.jpg");
  const std::string q5 = desktop::joinPath(folder, "quote-5.jpg"), q51 = desktop::joinPath(folder, "quote-5-1.jpg");
  struct Case {
    const char* what;
    std::optional<std::vector<std::string>> shown;
    std::string text;
  } cases[] = {
      {"the set is shown", std::nullopt, "k\n" + q9 + "\n" + q91},
      {"an earlier set is shown", std::vector<std::string>{q5, q51},
       "k\n" + q9 + "\n" + q91 + "\nshown " + q5 + "\nshown " + q51},
      {"none of the program's", std::vector<std::string>{}, "k\n" + q9 + "\n" + q91 + "\nshown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Showing s{"k", {q9, q91}, c.shown};
    EXPECT_EQ(showingText(s), c.text);
    auto back = readShowing(c.text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->files, s.files);
    EXPECT_EQ(back->shown, c.shown);
    // As an older version reads it: the first line after the key is the
    // picture on the desktop, and no line it would take for a further
    // picture of the set is one it may delete, but the set's own.
    std::istringstream lines(c.text);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    EXPECT_EQ(line, s.files[0]);
    while (std::getline(lines, line)) {
      bool ofTheSet = std::find(s.files.begin(), s.files.end(), line) != s.files.end();
      EXPECT_EQ(isOwnPicture(line, folder), ofTheSet) << line;
    }
  }
  // Written by hand: space around the mark and the path.
  auto edited = readShowing("k\n/d/quote-9.jpg\n shown\t /d/quote-5.jpg \n");
  ASSERT_TRUE(edited && edited->shown);
  EXPECT_EQ(*edited->shown, std::vector<std::string>{"/d/quote-5.jpg"});
  EXPECT_EQ(edited->files, std::vector<std::string>{"/d/quote-9.jpg"});
}

}  // namespace
}  // namespace selvary
