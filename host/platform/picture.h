// Pictures in memory, for composing one picture from JPEG pages: a ground of
// one colour, pages drawn scaled into rectangles of it, the whole encoded as
// JPEG again. Used for the one picture that spans several monitors.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace selvary::desktop {

enum class Scaling {
  // Each pixel repeated: for whole factors, where edges must stay sharp.
  repeat,
  // Smoothed: for any other factor.
  smooth,
};

class Picture {
 public:
  // width x height filled with the colour 0xRRGGBB; nothing when there is no
  // memory for it.
  static std::unique_ptr<Picture> blank(int width, int height, std::uint32_t rgb);
  // The picture a JPEG holds; nothing, with `why`, when it cannot be read.
  static std::unique_ptr<Picture> fromJpeg(const std::string& jpeg, std::string& why);
  virtual ~Picture() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;
  // Draws `page` into the rectangle, pixel for pixel when the sizes match,
  // else scaled as asked.
  virtual void draw(const Picture& page, int x, int y, int width, int height, Scaling scaling) = 0;
  // The picture as JPEG at the quality (0..100); nothing, with `why`, when it
  // cannot be encoded.
  virtual std::optional<std::string> jpeg(int quality, std::string& why) const = 0;
};

}  // namespace selvary::desktop
