/*
 * Decodes picture bytes with the Windows Imaging Component into 32-bit pixels and compares colours
 * with a tolerance, so tests can judge a picture by its content.
 */
#include "pixels.h"

#include <windows.h>
#include <wincodec.h>

#include <cstdlib>
#include <initializer_list>

namespace selvary::test {

Pixels decodePicture(const std::string& bytes) {
  Pixels p;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IWICImagingFactory* f = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICBitmapSource* bgr = nullptr;
  UINT w = 0, h = 0;
  // Each step needs the one before; the first failure ends the chain, leaving the later pointers
  // null and p empty.
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 reinterpret_cast<void**>(&f))) &&
      SUCCEEDED(f->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                             DWORD(bytes.size()))) &&
      SUCCEEDED(f->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) &&
      SUCCEEDED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame, &bgr)) && SUCCEEDED(bgr->GetSize(&w, &h))) {
    p.width = w;
    p.height = h;
    p.bgrx.resize(std::size_t(w) * h);
    bgr->CopyPixels(nullptr, w * 4, UINT(p.bgrx.size() * 4), reinterpret_cast<BYTE*>(p.bgrx.data()));
  }
  // The stream reads from the caller's bytes without copying them, so it is released before
  // returning.
  for (IUnknown* u : std::initializer_list<IUnknown*>{bgr, frame, decoder, stream, f}) {
    if (u) u->Release();
  }
  return p;
}

bool colourNear(std::uint32_t a, std::uint32_t b, int slack) {
  // Compares blue, green and red and ignores the top byte. With slack 12, 0x1A against 0x26 passes
  // and against 0x27 fails.
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > slack) return false;
  }
  return true;
}

}  // namespace selvary::test
