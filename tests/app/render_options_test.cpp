// The preview tool's command line: what it renders, where it writes, and the
// clear refusals of bad dates, sizes and output places.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/render/render_options.h"
#include "core/json_read.h"

namespace selvary {
namespace {

// Feeds argument lists to parseRenderArgs and inspects the variant it returns: a RenderRequest
// with its jobs, monitors and spanned pictures, or a string with the reason for refusal. Nothing
// is rendered; the temporary folder only serves as an existing output place, so it stays empty and
// a plain rmdir removes it. Each test checks which alternative is held before reading it. The last
// two tests need no folder and check the date helpers and JSON escaping directly.
class RenderArgs : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* d = g_dir_make_tmp("selvary-render-XXXXXX", nullptr);
    ASSERT_NE(d, nullptr);
    dir = d;
    g_free(d);
  }
  void TearDown() override { g_rmdir(dir.c_str()); }

  std::variant<RenderRequest, std::string> parse(std::vector<std::string> args) {
    // Today is passed in as a fixed date, so the expected file names do not depend on the clock.
    return parseRenderArgs(args, "2026-12-16");
  }
  std::string dir;
};

TEST_F(RenderArgs, DefaultsToTodayAtFullHdInTheWorkingFolder) {
  auto r = parse({});
  ASSERT_TRUE(std::holds_alternative<RenderRequest>(r));
  const auto& jobs = std::get<RenderRequest>(r).jobs;
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].date, "2026-12-16");
  EXPECT_EQ(jobs[0].width, 1920);
  EXPECT_EQ(jobs[0].height, 1080);
  EXPECT_EQ(jobs[0].file, "./selvary-2026-12-16-1920x1080.jpg");
}

TEST_F(RenderArgs, OneFileOrAFolderOfEveryDateAndSize) {
  auto one = parse({"--date", "2026-12-07", "--size", "3840x2160", "-o", dir + "/pic.JPG"});
  ASSERT_TRUE(std::holds_alternative<RenderRequest>(one));
  // A path that is not an existing folder is taken as the file itself, its upper-case extension
  // kept as typed.
  EXPECT_EQ(std::get<RenderRequest>(one).jobs[0].file, dir + "/pic.JPG");

  auto many = parse({"--date", "2026-12-30", "--days", "3", "--size", "800x600", "--size", "1366x768", "--out",
                     dir, "--timings"});
  ASSERT_TRUE(std::holds_alternative<RenderRequest>(many));
  const RenderRequest& req = std::get<RenderRequest>(many);
  EXPECT_TRUE(req.timings);
  std::vector<std::string> files;
  for (const RenderJob& j : req.jobs) files.push_back(j.file);
  const std::string p = dir + "/selvary-";
  // Dates form the outer loop and sizes the inner one, in the order given: 3 days × 2 sizes make 6
  // jobs, here running across the year's end.
  EXPECT_EQ(files, (std::vector<std::string>{
                       p + "2026-12-30-800x600.jpg", p + "2026-12-30-1366x768.jpg", p + "2026-12-31-800x600.jpg",
                       p + "2026-12-31-1366x768.jpg", p + "2027-01-01-800x600.jpg", p + "2027-01-01-1366x768.jpg"}));
}

TEST_F(RenderArgs, RefusesWithAReason) {
  // 160x90 has the same 16:9 shape as 1920x1080, so shape alone does not make a size fit. 294x165
  // gives about 6.5 pixels per millimetre both ways at 1920x1080, but 6.5 across and 7.3 down at
  // 1920x1200. The reason names that second size, so a fitting first one does not end the check.
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"--date", "2026-02-29"}, "not a date"},
      {{"--date", "2028-13-01"}, "not a date"},
      {{"--date", "16.12.2026"}, "not a date"},
      {{"--date", "2026-1-16"}, "not a date"},
      {{"--date"}, "--date needs a value"},
      {{"--size", "1920"}, "not a size"},
      {{"--size", "0x1080"}, "not a size"},
      {{"--size", "-5x10"}, "not a size"},
      {{"--size", "16385x100"}, "not a size"},
      {{"--size", "1920x1080x2"}, "not a size"},
      {{"--days", "0"}, "not a number of days"},
      {{"-o", dir + "/missing/"}, "no such output folder"},
      {{"-o", dir + "/missing/pic.jpg"}, "no such output folder"},
      {{"--days", "2", "-o", dir + "/pic.jpg"}, "a single output file"},
      {{"--frobnicate"}, "unknown argument"},
      {{"--monitors", "1920x1080+0"}, "not a layout"},
      {{"--monitors", "1920x1080+0+0,"}, "not a layout"},
      {{"--monitors", "1920x1080+0+0@0"}, "not a layout"},
      {{"--monitors", "1920x1080+0+0", "--size", "800x600"}, "do not go together"},
      {{"--monitors", "1920x1080+0+0", "-o", dir + "/pic.jpg"}, "give a folder"},
      {{"--mm"}, "--mm needs a value"},
      {{"--mm", "294"}, "not a physical size"},
      {{"--mm", "0x165"}, "not a physical size"},
      {{"--mm", "294x-165"}, "not a physical size"},
      {{"--mm", "1e3x165"}, "not a physical size"},
      {{"--mm", "294,4x165"}, "not a physical size"},
      {{"--mm", "160x90"}, "does not fit a screen of 1920x1080"},
      {{"--mm", "294x165", "--size", "1920x1080", "--size", "1920x1200"}, "does not fit a screen of 1920x1200"},
      {{"--mm", "294x165", "--monitors", "1920x1080+0+0"}, "do not go together"},
  };
  for (const Case& c : cases) {
    auto r = parse(c.args);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.args[0];
    // Only a part of the message is compared, leaving the rest of its wording free to change.
    EXPECT_NE(std::get<std::string>(r).find(c.reason), std::string::npos) << std::get<std::string>(r);
  }
}

TEST_F(RenderArgs, MonitorsGiveEachSizeOnceAndTheSpannedPicture) {
  auto r = parse({"--monitors", "1920x1080+0+0,1080x1920+1920+0,1920x1080-1280+0@1.5", "-o", dir});
  ASSERT_TRUE(std::holds_alternative<RenderRequest>(r));
  const RenderRequest& req = std::get<RenderRequest>(r);
  ASSERT_EQ(req.monitors.size(), 3u);
  // Monitors are named by their place in the list, counted from 1.
  EXPECT_EQ(req.monitors[1], (Monitor{"2", 1920, 0, 1080, 1920}));
  // Position is in layout units and size in pixels: at scale 1.5, 1920 pixels cover 1280 units, so
  // this monitor runs from -1280 to 0, where the first begins.
  EXPECT_EQ(req.monitors[2], (Monitor{"3", -1280, 0, 1920, 1080, 1.5}));
  std::vector<std::string> files;
  for (const RenderJob& j : req.jobs) files.push_back(j.file);
  const std::string p = dir + "/selvary-2026-12-16-";
  // Three monitors but two pictures, because the first and third share 1920x1080.
  EXPECT_EQ(files, (std::vector<std::string>{p + "1920x1080.jpg", p + "1080x1920.jpg"}));
  // The height follows the tallest monitor in layout units: the largest of 1080, 1920 and 1080 /
  // 1.5 = 720 is 1920, and 1920 × 1.5 = 2880.
  ASSERT_EQ(req.spanned.size(), 1u);
  // 1280 + 1920 + 1080 layout units wide at the highest scale, 1.5.
  EXPECT_EQ(req.spanned[0].file, p + "spanned-6420x2880.jpg");

  auto one = parse({"--monitors", "1366x768+0+0", "-o", dir});
  ASSERT_TRUE(std::holds_alternative<RenderRequest>(one));
  // A single monitor leaves nothing to span, so no such picture is requested.
  EXPECT_TRUE(std::get<RenderRequest>(one).spanned.empty());
}

TEST_F(RenderArgs, PhysicalSizeGoesWithEverySizeItFits) {
  auto r = parse({"--mm", "294.4x165.6", "--size", "1920x1080", "--size", "3840x2160", "-o", dir});
  ASSERT_TRUE(std::holds_alternative<RenderRequest>(r));
  // Both sizes are 16:9, so the one measurement fits each; its decimals are kept, not rounded to
  // whole millimetres.
  for (const RenderJob& j : std::get<RenderRequest>(r).jobs) EXPECT_EQ(j.physical, (PhysicalSize{294.4, 165.6}));
  // Turned as the pixels are, as the program turns a monitor's report.
  auto portrait = parse({"--mm", "294x165", "--size", "1080x1920", "-o", dir});
  ASSERT_TRUE(std::holds_alternative<RenderRequest>(portrait));
  // The sides are swapped so that the shorter one, 165, goes with the 1080 pixels.
  EXPECT_EQ(std::get<RenderRequest>(portrait).jobs[0].physical, (PhysicalSize{165, 294}));
  auto none = parse({"-o", dir});
  ASSERT_TRUE(std::holds_alternative<RenderRequest>(none));
  // Without --mm the size is absent, not zero by zero.
  EXPECT_EQ(std::get<RenderRequest>(none).jobs[0].physical, std::nullopt);
}

TEST(RenderDates, LeapDaysAndYearEnds) {
  EXPECT_TRUE(validDate("2028-02-29"));
  // 2100 divides by 4 and by 100 but not by 400, so it is no leap year; a check for division by 4
  // alone would accept this date.
  EXPECT_FALSE(validDate("2100-02-29"));
  EXPECT_EQ(addDays("2028-02-28", 1), "2028-02-29");
  EXPECT_EQ(addDays("2026-12-31", 1), "2027-01-01");
}

TEST(RenderReport, JsonStringEscapes) {
  EXPECT_EQ(jsonString("a\"b\\c\n\x01é"), "\"a\\\"b\\\\c\\n\\u0001é\"");
}

}  // namespace
}  // namespace selvary
