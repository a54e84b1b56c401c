/*
 * Builds the script call that asks the page for a picture, and checks the answer that comes back.
 * renderKey spells date and size in one fixed form, and readAnswer compares the answer's key with
 * the expected one before it decodes anything. The data URL then passes through dataUrlBytes,
 * decodeBase64 and a JPEG test, and a failure on the way becomes a failed result with a message
 * instead of a picture.
 */
#include "core/page_wire.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace selvary {
namespace {

// A JPEG opens with the start-of-image marker followed by another marker. An
// answer that decodes to anything else would become a broken wallpaper and
// cost the last good picture.
bool isJpeg(std::string_view bytes) { return bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF"; }

// A JavaScript number, whatever the user's locale says a decimal point is.
std::string jsNumber(double v) {
  char buf[32];
  auto [end, error] = std::to_chars(buf, buf + sizeof buf, v);
  return error == std::errc() ? std::string(buf, end) : "0";
}

}  // namespace

std::string renderKey(std::string_view date, int width, int height) {
  return std::string(date) + "|" + std::to_string(width) + "x" + std::to_string(height);
}

std::string runScript(int width, int height, std::string_view date, const std::optional<PhysicalSize>& physical) {
  // An unescaped quote or line break in the date would end the literal early and break the script.
  // The \x form is JavaScript only, so this text is not a JSON string.
  std::string quoted = "\"";
  for (unsigned char c : date) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      quoted += esc;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  quoted += '"';
  std::string size;
  if (physical) {
    size = ",{\"widthMm\":" + jsNumber(physical->widthMm) + ",\"heightMm\":" + jsNumber(physical->heightMm) + "}";
  }
  return "window.svRun(" + std::to_string(width) + "," + std::to_string(height) + "," + quoted + size + ")";
}

std::optional<std::string> decodeBase64(std::string_view text) {
  // Filled once, on the first call. -1 marks every byte outside the alphabet, '=' among them.
  static const std::array<int, 256> value = [] {
    std::array<int, 256> v{};
    v.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(alphabet[i])] = i;
    return v;
  }();

  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') clean += c;
  }
  // Only line breaks were dropped, so a space still fails below. Empty text passes and gives empty
  // bytes.
  if (clean.size() % 4 != 0) return std::nullopt;

  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t i = 0; i < clean.size(); i += 4) {
    bool last = i + 4 == clean.size();
    int pad = 0;
    // Padding counts only in the last group of four. "QQ==" has pad 2: Q is 16, n is 0x410000, and
    // the single byte 0x41 comes out.
    if (last && clean[i + 3] == '=') pad = clean[i + 2] == '=' ? 2 : 1;
    int q[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 - pad; ++k) {
      q[k] = value[static_cast<unsigned char>(clean[i + k])];
      if (q[k] < 0) return std::nullopt;  // also "=" anywhere but the end
    }
    std::uint32_t n = (q[0] << 18) | (q[1] << 12) | (q[2] << 6) | q[3];
    out += static_cast<char>(n >> 16);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

std::optional<std::string> dataUrlBytes(std::string_view url) {
  constexpr std::string_view scheme = "data:";
  constexpr std::string_view base64 = ";base64";
  std::size_t comma = url.find(',');
  if (url.substr(0, scheme.size()) != scheme || comma == std::string_view::npos) return std::nullopt;
  std::string_view head = url.substr(0, comma);
  // The size test comes first because the subtraction would wrap around on a shorter head. The
  // media type before ";base64" is not looked at; readAnswer judges the bytes themselves.
  if (head.size() < base64.size() || head.substr(head.size() - base64.size()) != base64) return std::nullopt;
  return decodeBase64(url.substr(comma + 1));
}

RenderResult readAnswer(std::string_view expectedKey, const std::string& key, std::string_view dataUrl,
                        const std::string& link) {
  // Tested before the comparison, so that an empty key is reported as a failed drawing and not as
  // an answer for some other key.
  if (key.empty()) return RenderResult::failed("the page could not draw the picture");
  if (key != expectedKey) {
    return RenderResult::failed("the page answered for " + key + " instead of " + std::string(expectedKey));
  }
  std::optional<std::string> bytes = dataUrlBytes(dataUrl);
  if (!bytes) return RenderResult::failed("the page's picture is not a Base64 data URL");
  if (!isJpeg(*bytes)) return RenderResult::failed("the page's picture is not a JPEG");
  RenderResult r;
  r.key = key;
  r.jpeg = std::move(*bytes);
  r.link = link;
  return r;
}

}  // namespace selvary
