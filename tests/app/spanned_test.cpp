// The picture of a whole layout, made from real JPEG pages and read back by
// its pixels.
#include "app/render/spanned.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace selvary {
namespace {

struct Rgb {
  int r, g, b;
};
constexpr Rgb kRed{220, 30, 30};
constexpr Rgb kBlue{30, 30, 220};
constexpr Rgb kGround{(kGroundRgb >> 16) & 0xFF, (kGroundRgb >> 8) & 0xFF, kGroundRgb & 0xFF};

// The picture as a JPEG page; the picture is released.
std::string jpegOf(GdkPixbuf* p) {
  gchar* buf;
  gsize size;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(p, &buf, &size, "jpeg", nullptr, "quality", "95", nullptr));
  std::string out(buf, size);
  g_free(buf);
  g_object_unref(p);
  return out;
}

// A page whose left half is `left` and right half `right`: where the halves
// meet shows whether the page was placed whole and scaled evenly.
std::string page(int w, int h, Rgb left, Rgb right) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  GdkPixbuf* half = gdk_pixbuf_new_subpixbuf(p, 0, 0, w / 2, h);
  gdk_pixbuf_fill(p, guint32(right.r) << 24 | right.g << 16 | right.b << 8 | 0xFF);
  gdk_pixbuf_fill(half, guint32(left.r) << 24 | left.g << 16 | left.b << 8 | 0xFF);
  g_object_unref(half);
  return jpegOf(p);
}

class Picture {
 public:
  explicit Picture(const std::string& jpeg) {
    GInputStream* in = g_memory_input_stream_new_from_data(jpeg.data(), jpeg.size(), nullptr);
    pixbuf_ = gdk_pixbuf_new_from_stream(in, nullptr, nullptr);
    g_object_unref(in);
  }
  ~Picture() {
    if (pixbuf_) g_object_unref(pixbuf_);
  }
  bool ok() const { return pixbuf_; }
  int grey(int x, int y) const {
    const guchar* p = at(x, y);
    return (p[0] + p[1] + p[2]) / 3;
  }
  int width() const { return gdk_pixbuf_get_width(pixbuf_); }
  int height() const { return gdk_pixbuf_get_height(pixbuf_); }
  // Within JPEG's error of the colour.
  bool is(int x, int y, Rgb c) const {
    const guchar* p = at(x, y);
    return std::abs(p[0] - c.r) < 12 && std::abs(p[1] - c.g) < 12 && std::abs(p[2] - c.b) < 12;
  }

 private:
  const guchar* at(int x, int y) const {
    return gdk_pixbuf_get_pixels(pixbuf_) + y * gdk_pixbuf_get_rowstride(pixbuf_) +
           x * gdk_pixbuf_get_n_channels(pixbuf_);
  }
  GdkPixbuf* pixbuf_ = nullptr;
};

TEST(Spanned, LandscapeAndPortraitEachWholeInTheirPlaceOnTheGround) {
  Layout layout{{"HDMI-1", 0, 0, 1920, 1080}, {"DP-1", 1920, 0, 1080, 1920}};
  PagePictures pages{{{1920, 1080}, page(1920, 1080, kRed, kBlue)}, {{1080, 1920}, page(1080, 1920, kBlue, kRed)}};
  SpannedPicture s = composeSpanned(layout, pages);
  ASSERT_EQ(s.failure, "");
  Picture p(s.jpeg);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.width(), 3000);
  EXPECT_EQ(p.height(), 1920);
  // Each page's halves meet at its own middle: placed whole, not cut.
  EXPECT_TRUE(p.is(940, 540, kRed));
  EXPECT_TRUE(p.is(980, 540, kBlue));
  EXPECT_TRUE(p.is(1920 + 520, 960, kBlue));
  EXPECT_TRUE(p.is(1920 + 560, 960, kRed));
  EXPECT_TRUE(p.is(1900, 10, kBlue));
  EXPECT_TRUE(p.is(2990, 1910, kRed));
  // Below the landscape monitor no monitor shows anything: the ground.
  EXPECT_TRUE(p.is(10, 1100, kGround));
  EXPECT_TRUE(p.is(1900, 1900, kGround));
}

TEST(Spanned, APageOnALowerScaleMonitorIsEnlargedWhole) {
  // 2880 x 1800 at scale 2 beside 1920 x 1080 at scale 1: the picture is
  // drawn at factor 2, the first page doubled.
  Layout layout{{"A", 0, 0, 1920, 1080}, {"B", 1920, 0, 2880, 1800, 2}};
  PagePictures pages{{{1920, 1080}, page(1920, 1080, kRed, kBlue)}, {{2880, 1800}, page(2880, 1800, kBlue, kRed)}};
  SpannedPicture s = composeSpanned(layout, pages);
  ASSERT_EQ(s.failure, "");
  Picture p(s.jpeg);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.width(), 6720);
  EXPECT_EQ(p.height(), 2160);
  EXPECT_TRUE(p.is(1900, 1080, kRed));
  EXPECT_TRUE(p.is(1940, 1080, kBlue));
  EXPECT_TRUE(p.is(3830, 2150, kBlue));
  EXPECT_TRUE(p.is(3840 + 1420, 900, kBlue));
  EXPECT_TRUE(p.is(3840 + 1460, 900, kRed));
  EXPECT_TRUE(p.is(3850, 1900, kGround));
}

// Upright stripes two pixels wide, black and white: the edges of a listen
// code's modules.
std::string stripes(int w, int h) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  for (int y = 0; y < h; ++y) {
    guchar* row = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p);
    for (int x = 0; x < w; ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = (x / 2) % 2 ? 255 : 0;
  }
  return jpegOf(p);
}

TEST(Spanned, ALowerScaleMonitorShowsItsPageAsSharpAsDrawn) {
  // The stripes' page on the scale-1 monitor is doubled in the picture; the
  // monitor shows that rectangle halved. Halved again here (each 2 x 2 block
  // averaged), it must give the stripes back, not a grey smear.
  Layout layout{{"A", 0, 0, 1920, 1080}, {"B", 1920, 0, 2880, 1800, 2}};
  PagePictures pages{{{1920, 1080}, stripes(1920, 1080)}, {{2880, 1800}, page(2880, 1800, kBlue, kRed)}};
  SpannedPicture s = composeSpanned(layout, pages);
  ASSERT_EQ(s.failure, "");
  Picture p(s.jpeg);
  ASSERT_TRUE(p.ok());
  double error = 0;
  int count = 0;
  for (int y = 500; y < 520; ++y) {
    for (int x = 800; x < 1000; ++x) {
      int sum = p.grey(2 * x, 2 * y) + p.grey(2 * x + 1, 2 * y) + p.grey(2 * x, 2 * y + 1) + p.grey(2 * x + 1, 2 * y + 1);
      error += std::abs(sum / 4 - ((x / 2) % 2 ? 255 : 0));
      ++count;
    }
  }
  EXPECT_LT(error / count, 12);
}

TEST(Spanned, AMissingOrBrokenPageIsAFailure) {
  Layout layout{{"A", 0, 0, 640, 480}, {"B", 640, 0, 480, 640}};
  EXPECT_NE(composeSpanned(layout, {{{640, 480}, page(640, 480, kRed, kBlue)}}).failure, "");
  SpannedPicture broken =
      composeSpanned(layout, {{{640, 480}, page(640, 480, kRed, kBlue)}, {{480, 640}, "\xFF\xD8\xFF not a jpeg"}});
  EXPECT_EQ(broken.jpeg, "");
  EXPECT_NE(broken.failure, "");
  EXPECT_NE(composeSpanned({}, {}).failure, "");
}

TEST(Spanned, GroundIsThePagesOwn) {
  std::ifstream in(SELVARY_SOURCE_DIR "/web/src/page/compose.js");
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  std::string s = text.str();
  ASSERT_TRUE(std::regex_search(s, m, std::regex("const ground = '#([0-9a-fA-F]{6})'")));
  EXPECT_EQ(std::stoul(m[1].str(), nullptr, 16), kGroundRgb);
}

}  // namespace
}  // namespace selvary
