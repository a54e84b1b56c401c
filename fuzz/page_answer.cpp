// The page's answer as the host reads it: the data URL's Base64 (decoded
// against an encoder written here), the whole answer (key, data URL, link),
// and the pick's JSON whose fields the window and the listen row read.
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/render/page_host.h"
#include "check.h"
#include "core/page_wire.h"

namespace {

std::string encodeBase64(std::string_view bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
  }
  return out;
}

// {"quote": 7, "<name>": text} as the page's JSON.stringify writes it: every
// control character, quote and backslash escaped (json-glib's generator,
// used here before, leaves U+001F bare, which JSON does not allow).
std::string jsonWith(const char* name, const std::string& text) {
  std::string out = std::string("{\"quote\":7,\"") + name + "\":\"";
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // Any text: decoded, it must encode back to the same Base64 (but for the
  // unused low bits of the last symbol), and its bytes decode again.
  std::optional<std::string> decoded = selvary::decodeBase64(input);
  std::string clean;
  for (char c : input)
    if (c != '\r' && c != '\n') clean += c;
  if (decoded) {
    std::string again = encodeBase64(*decoded);
    FUZZ_CHECK(again.size() == clean.size(), "decoded length does not match the text");
    FUZZ_CHECK(selvary::decodeBase64(again) == decoded, "re-encoded text decodes differently");
  }
  // Any bytes: encoded, they decode back exactly.
  FUZZ_CHECK(selvary::decodeBase64(encodeBase64(input)) == input, "encoded bytes do not decode back");

  // The whole answer: a success holds exactly the JPEG sent, for the key asked.
  const std::string key = "2026-12-16|1920x1080";
  selvary::RenderResult r = selvary::readAnswer(key, key, "data:image/jpeg;base64," + input, "https://x/1");
  FUZZ_CHECK(r.ok() == (decoded && decoded->compare(0, 3, "\xFF\xD8\xFF") == 0),
             "answer accepted or refused against its bytes");
  if (r.ok()) FUZZ_CHECK(r.jpeg == *decoded && r.key == key, "accepted answer carries other bytes");
  selvary::RenderResult other = selvary::readAnswer(key, input, "data:image/jpeg;base64,/9j/", "");
  FUZZ_CHECK(!other.ok() || input == key, "answer for another key accepted");

  // The pick's JSON: any text is read without harm; a field written by a JSON
  // generator is read back exactly (JSON texts are UTF-8 without NUL).
  selvary::pickField(input, "link");
  if (g_utf8_validate(input.data(), static_cast<gssize>(input.size()), nullptr)) {
    FUZZ_CHECK(selvary::pickField(jsonWith("link", input), "link") == input, "JSON field not read back");
    FUZZ_CHECK(selvary::linkOfPick(jsonWith("text", input)).empty(), "link read from another field");
  }
  return 0;
}
