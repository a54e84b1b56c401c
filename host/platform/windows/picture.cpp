// Pictures through the Windows Imaging Component: JPEG read into 32-bit BGR
// pixels in memory, drawn there, and written as JPEG again.
#include "platform/picture.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace selvary::desktop {
namespace {

constexpr int kBytesPerPixel = 4;
// Set in the top byte of each pixel made here, so blank, decoded and blended pixels all carry 0xFF
// there.
constexpr std::uint32_t kOpaque = 0xFF000000;

// COM on the calling thread for the length of one call; a thread already in
// another apartment mode keeps its own.
class Com {
 public:
  Com() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~Com() {
    // Balances only a CoInitializeEx that succeeded, which includes S_FALSE for a thread already
    // initialised in this mode. After a refusal the count belongs to someone else and must stay
    // untouched.
    if (ok_) CoUninitialize();
  }

 private:
  bool ok_;
};

// Owns one COM reference and releases it on leaving scope. Pass it by reference: a copy would
// release the same pointer again. Declare it after Com, since locals are destroyed in reverse
// order and interfaces must go before CoUninitialize.
template <typename T>
class Ref {
 public:
  ~Ref() {
    if (p_) p_->Release();
  }
  // For out-parameters, which store a reference already counted for the caller. It does not
  // release a pointer already held, so use it on an empty Ref.
  T** put() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// The result is borrowed from f, which keeps the ownership. A failed creation leaves it null,
// which is what callers test instead of an HRESULT.
IWICImagingFactory* factory(Ref<IWICImagingFactory>& f) {
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                   reinterpret_cast<void**>(f.put()));
  return f.get();
}

// Holds width * height pixels, both sizes positive because blank and fromJpeg refuse anything
// else. at() checks no bounds, so its callers clamp first.
class MemoryPicture : public Picture {
 public:
  MemoryPicture(int width, int height, std::vector<std::uint32_t> pixels)
      : width_(width), height_(height), pixels_(std::move(pixels)) {}

  int width() const override { return width_; }
  int height() const override { return height_; }
  std::uint32_t at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

  void draw(const Picture& page, int x, int y, int width, int height, Scaling scaling) override {
    // The cast is unchecked and relies on blank and fromJpeg making no other kind of Picture.
    const auto& from = static_cast<const MemoryPicture&>(page);
    if (width <= 0 || height <= 0 || from.width_ <= 0 || from.height_ <= 0) return;
    const double sx = double(from.width_) / width, sy = double(from.height_) / height;
    // Starting at -y skips the rows above the target: with y = -10 the first j is 10, landing on
    // row 0. Columns work alike, so a page may hang over any edge.
    for (int j = std::max(0, -y); j < height && y + j < height_; ++j) {
      for (int i = std::max(0, -x); i < width && x + i < width_; ++i) {
        // Smooth scaling maps pixel centres: 100 columns drawn into 50 give sx = 2, and i = 0
        // reads at 0.5, halfway between columns 0 and 1. Repeat takes the source pixel at 0
        // unblended.
        pixels_[std::size_t(y + j) * width_ + (x + i)] =
            scaling == Scaling::repeat ? from.at(std::min(from.width_ - 1, int(i * sx)), std::min(from.height_ - 1, int(j * sy)))
                                       : from.sample((i + 0.5) * sx - 0.5, (j + 0.5) * sy - 0.5);
      }
    }
  }

  std::optional<std::string> jpeg(int quality, std::string& why) const override;

 private:
  // Bilinear, the edges held.
  std::uint32_t sample(double fx, double fy) const {
    fx = std::clamp(fx, 0.0, double(width_ - 1));
    fy = std::clamp(fy, 0.0, double(height_ - 1));
    int x0 = int(fx), y0 = int(fy);
    // On the last column or row the neighbour is the pixel itself, which keeps at() inside the
    // vector.
    int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
    double ax = fx - x0, ay = fy - y0;
    std::uint32_t out = kOpaque;
    // Blends blue, green and red separately; the top byte stays as kOpaque set it. With ax = 0.25,
    // values 100 and 200 give 125.
    for (int shift = 0; shift < 24; shift += 8) {
      auto c = [&](int px, int py) { return double((at(px, py) >> shift) & 0xFF); };
      double top = c(x0, y0) * (1 - ax) + c(x1, y0) * ax;
      double bottom = c(x0, y1) * (1 - ax) + c(x1, y1) * ax;
      out |= std::uint32_t(std::lround(top * (1 - ay) + bottom * ay)) << shift;
    }
    return out;
  }

  int width_, height_;
  std::vector<std::uint32_t> pixels_;  // BGRX, row after row
};

std::optional<std::string> MemoryPicture::jpeg(int quality, std::string& why) const {
  Com com;
  Ref<IWICImagingFactory> f;
  Ref<IStream> stream;
  Ref<IWICBitmapEncoder> encoder;
  Ref<IWICBitmapFrameEncode> frame;
  Ref<IPropertyBag2> options;
  if (!factory(f)) {
    why = "no imaging component";
    return std::nullopt;
  }
  // TRUE makes the stream free its memory on its last release, so the bytes must be copied out
  // before this method returns.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
      FAILED(f->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.put(), options.put()))) {
    why = "no JPEG encoder";
    return std::nullopt;
  }
  PROPBAG2 name{};
  name.pstrName = const_cast<wchar_t*>(L"ImageQuality");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R4;
  value.fltVal = std::clamp(quality, 0, 100) / 100.0f;
  // Has to precede frame->Initialize, which takes the options. A quality of 85 is passed as 0.85.
  options->Write(1, &name, &value);
  // The encoder takes 24-bit BGR: the pixels are handed over in that form.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  const UINT stride = UINT(width_) * 3;
  std::vector<BYTE> rows(std::size_t(stride) * height_);
  for (std::size_t p = 0; p < pixels_.size(); ++p) {
    // Lowest byte first: 0xFF112233 becomes 33 22 11, and the top byte is dropped. Rows follow
    // each other without padding, matching the stride of width * 3.
    rows[p * 3] = BYTE(pixels_[p]);
    rows[p * 3 + 1] = BYTE(pixels_[p] >> 8);
    rows[p * 3 + 2] = BYTE(pixels_[p] >> 16);
  }
  // SetPixelFormat may replace format with the nearest one the encoder supports, hence the
  // comparison before rows are written. The frame must be committed before the encoder.
  if (FAILED(frame->Initialize(options.get())) || FAILED(frame->SetSize(width_, height_)) ||
      FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) ||
      FAILED(frame->WritePixels(height_, stride, UINT(rows.size()), rows.data())) || FAILED(frame->Commit()) ||
      FAILED(encoder->Commit())) {
    why = "the JPEG encoder refused the picture";
    return std::nullopt;
  }
  HGLOBAL memory = nullptr;
  GetHGlobalFromStream(stream.get(), &memory);
  // The length comes from the stream, since the memory block behind it can be larger than what was
  // written.
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  const char* bytes = static_cast<const char*>(GlobalLock(memory));
  std::string out(bytes, std::size_t(stat.cbSize.QuadPart));
  GlobalUnlock(memory);
  return out;
}

}  // namespace

std::unique_ptr<Picture> Picture::blank(int width, int height, std::uint32_t rgb) {
  if (width <= 0 || height <= 0) return nullptr;
  try {
    // The top byte of rgb is ignored: 0x112233 fills with 0xFF112233. Widening to size_t first
    // keeps the product from overflowing int.
    std::vector<std::uint32_t> pixels(std::size_t(width) * height, kOpaque | (rgb & 0xFFFFFF));
    return std::make_unique<MemoryPicture>(width, height, std::move(pixels));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<Picture> Picture::fromJpeg(const std::string& jpeg, std::string& why) {
  Com com;
  Ref<IWICImagingFactory> f;
  Ref<IWICStream> stream;
  Ref<IWICBitmapDecoder> decoder;
  Ref<IWICBitmapFrameDecode> frame;
  // Through the factory's converter rather than WICConvertBitmapSource, so
  // the program imports nothing from windowscodecs.dll itself.
  Ref<IWICFormatConverter> converter;
  if (!factory(f)) {
    why = "no imaging component";
    return nullptr;
  }
  UINT width = 0, height = 0;
  // The stream reads jpeg's bytes in place, so the string must stay unchanged until decoding ends.
  // The decoder is chosen by content, so other formats Windows can decode are accepted too.
  if (FAILED(f->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(jpeg.data())), DWORD(jpeg.size()))) ||
      FAILED(f->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put())) ||
      FAILED(decoder->GetFrame(0, frame.put())) ||
      FAILED(f->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom)) ||
      FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) {
    why = "not a picture Windows can read";
    return nullptr;
  }
  try {
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    // Pixels are pulled through the converter here, so damaged image data can still fail after the
    // header was read successfully.
    if (FAILED(converter->CopyPixels(nullptr, width * kBytesPerPixel, UINT(pixels.size() * kBytesPerPixel),
                                     reinterpret_cast<BYTE*>(pixels.data())))) {
      why = "the picture could not be decoded";
      return nullptr;
    }
    // The fourth byte of 32bppBGR carries no meaning, so it is set to the value the other pixels
    // have.
    for (std::uint32_t& p : pixels) p |= kOpaque;
    return std::make_unique<MemoryPicture>(int(width), int(height), std::move(pixels));
  } catch (const std::bad_alloc&) {
    why = "no memory for the picture";
    return nullptr;
  }
}

}  // namespace selvary::desktop
