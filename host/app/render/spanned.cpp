#include "app/render/spanned.h"

#include "platform/picture.h"

namespace selvary {
namespace {

const std::string* pageOf(const PagePictures& pages, const Monitor& m) {
  for (const auto& [size, jpeg] : pages) {
    if (size.width == m.width && size.height == m.height) return &jpeg;
  }
  return nullptr;
}

}  // namespace

SpannedPicture composeSpanned(const Layout& layout, const PagePictures& pages) {
  auto geometry = spannedGeometry(layout);
  if (!geometry) return {"", "there is no monitor"};
  std::unique_ptr<desktop::Picture> out = desktop::Picture::blank(geometry->width, geometry->height, kGroundRgb);
  if (!out) return {"", "no memory for a picture of " + std::to_string(geometry->width) + "x" +
                            std::to_string(geometry->height)};
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const Monitor& m = layout[i];
    const Rect& place = geometry->places[i];
    if (m.width <= 0 || m.height <= 0) continue;
    const std::string* jpeg = pageOf(pages, m);
    if (!jpeg) return {"", "no page was drawn for " + std::to_string(m.width) + "x" + std::to_string(m.height)};
    std::string why;
    std::unique_ptr<desktop::Picture> page = desktop::Picture::fromJpeg(*jpeg, why);
    if (!page) return {"", "a page could not be read: " + why};
    const int pw = page->width(), ph = page->height();
    // A monitor of a lower scale than the picture's shows its rectangle
    // shrunk by the same whole factor: each pixel repeated comes back as
    // that pixel, the listen code's edges as sharp as on the page. Smoothed,
    // they would come back grey.
    const bool whole = place.width % pw == 0 && place.height % ph == 0 && place.width / pw == place.height / ph;
    out->draw(*page, place.x, place.y, place.width, place.height,
              whole ? desktop::Scaling::repeat : desktop::Scaling::smooth);
  }
  std::string why;
  std::optional<std::string> encoded = out->jpeg(kSpannedJpegQuality, why);
  if (!encoded) return {"", "the spanned picture could not be encoded: " + why};
  return {std::move(*encoded), ""};
}

}  // namespace selvary
