// Pictures on GdkPixbuf: its JPEG loader and saver, and its scaler.
#include "platform/picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace selvary::desktop {
namespace {

// Owns one reference to its pixbuf: the constructor takes over the caller's without adding one,
// and the destructor drops it.
class PixbufPicture final : public Picture {
 public:
  explicit PixbufPicture(GdkPixbuf* pixbuf) : pixbuf_(pixbuf) {}
  ~PixbufPicture() override { g_object_unref(pixbuf_); }

  int width() const override { return gdk_pixbuf_get_width(pixbuf_); }
  int height() const override { return gdk_pixbuf_get_height(pixbuf_); }

  // Fits the whole page into the given rectangle. The cast is unchecked, so the page must be a
  // PixbufPicture too.
  void draw(const Picture& page, int x, int y, int width, int height, Scaling scaling) override {
    GdkPixbuf* src = static_cast<const PixbufPicture&>(page).pixbuf_;
    const int pw = page.width(), ph = page.height();
    if (pw == width && ph == height) {
      gdk_pixbuf_copy_area(src, 0, 0, width, height, pixbuf_, x, y);
      return;
    }
    // The offsets repeat the rectangle's corner so that the page's top left lands there; a page
    // 400 wide drawn 200 wide gets the factor 0.5.
    gdk_pixbuf_scale(src, pixbuf_, x, y, width, height, x, y, double(width) / pw, double(height) / ph,
                     scaling == Scaling::repeat ? GDK_INTERP_NEAREST : GDK_INTERP_BILINEAR);
  }

  std::optional<std::string> jpeg(int quality, std::string& why) const override {
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    std::string q = std::to_string(quality);
    // Saver options are pairs of strings ended by nullptr, so the quality goes in as text.
    if (!gdk_pixbuf_save_to_buffer(pixbuf_, &buffer, &size, "jpeg", &error, "quality", q.c_str(), nullptr)) {
      why = error ? error->message : "no JPEG saver";
      if (error) g_error_free(error);
      return std::nullopt;
    }
    // JPEG data can hold zero bytes, so the copy goes by size.
    std::string out(buffer, size);
    g_free(buffer);
    return out;
  }

 private:
  GdkPixbuf* pixbuf_;
};

}  // namespace

std::unique_ptr<Picture> Picture::blank(int width, int height, std::uint32_t rgb) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  if (!pixbuf) return nullptr;
  // The fill colour is RGBA: 0x336699 becomes 0x336699FF.
  gdk_pixbuf_fill(pixbuf, rgb << 8 | 0xFF);
  return std::make_unique<PixbufPicture>(pixbuf);
}

std::unique_ptr<Picture> Picture::fromJpeg(const std::string& jpeg, std::string& why) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
  if (!loader) {
    why = "no JPEG loader";
    return nullptr;
  }
  GError* error = nullptr;
  // A failed write keeps its own message: the close then gets no place for another error.
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size(), &error);
  // Closed in every case: an open loader complains when it is dropped.
  ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // The loader owns the pixbuf it returns; this reference outlives the loader and passes to the
  // PixbufPicture.
  if (pixbuf) g_object_ref(pixbuf);
  if (!pixbuf) why = error ? error->message : "not a picture";
  if (error) g_error_free(error);
  g_object_unref(loader);
  return pixbuf ? std::make_unique<PixbufPicture>(pixbuf) : nullptr;
}

}  // namespace selvary::desktop
