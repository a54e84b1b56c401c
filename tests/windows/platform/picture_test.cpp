#include <gtest/gtest.h>
#include <windows.h>

#include "pixels.h"
#include "platform/picture.h"

namespace selvary::desktop {
namespace {

constexpr std::uint32_t kGround = 0x1A1A1A, kRed = 0xC8281E, kWhite = 0xFFFFFF, kBlack = 0x000000;
// JPEG moves colours a little; the middle of a block of one colour stays
// within this.
constexpr int kJpegSlack = 12;

using test::Pixels;

bool looksLike(std::uint32_t a, std::uint32_t b) { return test::colourNear(a, b, kJpegSlack); }

std::string jpegOf(const Picture& p) {
  std::string why;
  std::optional<std::string> jpeg = p.jpeg(95, why);
  EXPECT_TRUE(jpeg) << why;
  return jpeg.value_or("");
}

struct Spot {
  int x, y;
  std::uint32_t colour;
};

void expectSpots(const Pixels& p, std::initializer_list<Spot> spots) {
  for (const Spot& s : spots) {
    EXPECT_TRUE(looksLike(p.at(s.x, s.y), s.colour)) << s.x << "," << s.y << ": " << std::hex << p.at(s.x, s.y);
  }
}

// A ground with a 2x1 page (black, white) doubled into 64x32 pixel for
// pixel, and a red page stretched smoothly into another corner; each colour
// is then a block large enough for JPEG to keep it in its middle.
TEST(Picture, PagesDrawnIntoAGroundAreWhereTheyWereDrawnInItsJpeg) {
  auto page = Picture::blank(2, 1, kBlack);
  auto white = Picture::blank(1, 1, kWhite);
  page->draw(*white, 1, 0, 1, 1, Scaling::repeat);
  auto ground = Picture::blank(128, 64, kGround);
  ground->draw(*page, 64, 0, 64, 32, Scaling::repeat);
  ground->draw(*Picture::blank(3, 3, kRed), 0, 32, 40, 32, Scaling::smooth);
  // Drawn partly outside: only what falls inside is drawn.
  ground->draw(*Picture::blank(4, 4, kWhite), 120, 56, 64, 64, Scaling::repeat);

  Pixels p = test::decodePicture(jpegOf(*ground));
  ASSERT_EQ(p.width, 128u);
  ASSERT_EQ(p.height, 64u);
  expectSpots(p, {{16, 16, kGround}, {80, 16, kBlack}, {112, 16, kWhite}, {20, 48, kRed}, {56, 48, kGround},
                  {100, 48, kGround}, {126, 62, kWhite}});
}

TEST(Picture, AJpegReadBackDrawsAsItLooks) {
  auto source = Picture::blank(64, 32, kGround);
  source->draw(*Picture::blank(1, 1, kWhite), 32, 0, 32, 32, Scaling::repeat);
  std::string why;
  std::unique_ptr<Picture> read = Picture::fromJpeg(jpegOf(*source), why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(read->width(), 64);
  EXPECT_EQ(read->height(), 32);
  // Drawn at twice its size into a larger picture, pixel for pixel.
  auto out = Picture::blank(192, 64, kRed);
  out->draw(*read, 64, 0, 128, 64, Scaling::repeat);
  Pixels p = test::decodePicture(jpegOf(*out));
  expectSpots(p, {{32, 32, kRed}, {96, 32, kGround}, {160, 32, kWhite}});
}

TEST(Picture, WhatIsNotAJpegIsRefusedWithAReason) {
  std::string why;
  EXPECT_EQ(Picture::fromJpeg("not a picture", why), nullptr);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(Picture::blank(0, 10, 0), nullptr);
}

}  // namespace
}  // namespace selvary::desktop
