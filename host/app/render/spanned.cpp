#include "app/render/spanned.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace selvary {
namespace {

struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

Pixbuf decode(const std::string& jpeg, std::string& why) {
  std::unique_ptr<GdkPixbufLoader, Unref> loader(gdk_pixbuf_loader_new_with_type("jpeg", nullptr));
  GError* error = nullptr;
  bool ok = loader && gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(jpeg.data()),
                                              jpeg.size(), &error);
  // Closed in every case: an open loader complains when it is dropped.
  if (loader) ok = gdk_pixbuf_loader_close(loader.get(), ok ? &error : nullptr) && ok;
  if (!ok) {
    why = std::string("a page could not be read: ") + (error ? error->message : "no JPEG loader");
    if (error) g_error_free(error);
    return nullptr;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  return Pixbuf(pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
}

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
  Pixbuf out(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, geometry->width, geometry->height));
  if (!out) return {"", "no memory for a picture of " + std::to_string(geometry->width) + "x" +
                            std::to_string(geometry->height)};
  gdk_pixbuf_fill(out.get(), kGroundRgb << 8 | 0xFF);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const Monitor& m = layout[i];
    const Rect& place = geometry->places[i];
    if (m.width <= 0 || m.height <= 0) continue;
    const std::string* jpeg = pageOf(pages, m);
    if (!jpeg) return {"", "no page was drawn for " + std::to_string(m.width) + "x" + std::to_string(m.height)};
    std::string why;
    Pixbuf page = decode(*jpeg, why);
    if (!page) return {"", why};
    if (gdk_pixbuf_get_width(page.get()) == place.width && gdk_pixbuf_get_height(page.get()) == place.height) {
      gdk_pixbuf_copy_area(page.get(), 0, 0, place.width, place.height, out.get(), place.x, place.y);
      continue;
    }
    const int pw = gdk_pixbuf_get_width(page.get()), ph = gdk_pixbuf_get_height(page.get());
    double sx = double(place.width) / pw;
    double sy = double(place.height) / ph;
    // A monitor of a lower scale than the picture's shows its rectangle
    // shrunk by the same whole factor: each pixel repeated comes back as
    // that pixel, the listen code's edges as sharp as on the page. Smoothed,
    // they would come back grey.
    const bool whole = place.width % pw == 0 && place.height % ph == 0 && place.width / pw == place.height / ph;
    gdk_pixbuf_scale(page.get(), out.get(), place.x, place.y, place.width, place.height, place.x, place.y, sx, sy,
                     whole ? GDK_INTERP_NEAREST : GDK_INTERP_BILINEAR);
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  std::string quality = std::to_string(kSpannedJpegQuality);
  if (!gdk_pixbuf_save_to_buffer(out.get(), &buffer, &size, "jpeg", &error, "quality", quality.c_str(), nullptr)) {
    std::string why = std::string("the spanned picture could not be encoded: ") + (error ? error->message : "");
    if (error) g_error_free(error);
    return {"", why};
  }
  SpannedPicture picture{std::string(buffer, size), ""};
  g_free(buffer);
  return picture;
}

}  // namespace selvary
