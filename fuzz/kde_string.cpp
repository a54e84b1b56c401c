// The picture's address as a JavaScript string literal in plasmashell's
// script: read back by a JavaScript string-literal parser written here, it
// must be the text, and the literal must be plain ASCII (the script travels
// over D-Bus as UTF-8 and is parsed by whichever engine plasmashell has).
#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "check.h"
#include "platform/linux/wallpaper/setters.h"

namespace {

int hexValue(gunichar c) { return g_unichar_xdigit_value(c); }

void appendUnit(std::u16string& out, gunichar c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// A double-quoted ECMAScript string literal that makes up all of `source`,
// as the UTF-16 code units it denotes; nothing when it is not one.
std::optional<std::u16string> parseLiteral(const std::string& source) {
  const char* p = source.c_str();
  const char* end = p + source.size();
  auto next = [&]() -> std::optional<gunichar> {
    if (p >= end) return std::nullopt;
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return std::nullopt;
    p = g_utf8_next_char(p);
    return c;
  };
  auto hex = [&](int digits) -> std::optional<gunichar> {
    gunichar v = 0;
    for (int i = 0; i < digits; ++i) {
      auto c = next();
      if (!c || hexValue(*c) < 0) return std::nullopt;
      v = v * 16 + hexValue(*c);
    }
    return v;
  };
  if (next() != gunichar('"')) return std::nullopt;
  std::u16string out;
  while (true) {
    auto c = next();
    if (!c || *c == '\n' || *c == '\r') return std::nullopt;  // unterminated
    if (*c == '"') break;
    if (*c != '\\') {
      appendUnit(out, *c);
      continue;
    }
    auto e = next();
    if (!e) return std::nullopt;
    switch (*e) {
      case 'n': out += u'\n'; break;
      case 't': out += u'\t'; break;
      case 'r': out += u'\r'; break;
      case 'b': out += u'\b'; break;
      case 'f': out += u'\f'; break;
      case 'v': out += u'\v'; break;
      case 'x': {
        auto v = hex(2);
        if (!v) return std::nullopt;
        out += static_cast<char16_t>(*v);
        break;
      }
      case 'u': {
        if (p < end && *p == '{') {
          ++p;
          gunichar v = 0;
          int digits = 0;
          while (p < end && *p != '}') {
            auto d = next();
            if (!d || hexValue(*d) < 0 || ++digits > 6) return std::nullopt;
            v = v * 16 + hexValue(*d);
          }
          if (p >= end || digits == 0 || v > 0x10FFFF) return std::nullopt;
          ++p;
          appendUnit(out, v);
        } else {
          auto v = hex(4);
          if (!v) return std::nullopt;
          out += static_cast<char16_t>(*v);
        }
        break;
      }
      case '0':
        if (p < end && g_ascii_isdigit(*p)) return std::nullopt;  // octal: not in strict code
        out += u'\0';
        break;
      case '\n': case '\r': case 0x2028: case 0x2029: break;  // line continuation
      default:
        if (*e >= '1' && *e <= '9') return std::nullopt;
        appendUnit(out, *e);
    }
  }
  if (p != end) return std::nullopt;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // The setter hands it a file URI: UTF-8 text without NUL.
  if (text.find('\0') != std::string::npos) return 0;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return 0;

  std::string literal = selvary::wallpaper::jsString(text);
  for (unsigned char c : literal) FUZZ_CHECK(c >= 0x20 && c < 0x7F, "literal is not printable ASCII");

  glong units = 0;
  gunichar2* expected = g_utf8_to_utf16(text.c_str(), -1, nullptr, &units, nullptr);
  FUZZ_CHECK(expected, "valid UTF-8 not convertible");
  std::u16string want(reinterpret_cast<const char16_t*>(expected), static_cast<std::size_t>(units));
  g_free(expected);
  FUZZ_CHECK(parseLiteral(literal) == want, "literal does not read back as the text");
  return 0;
}
