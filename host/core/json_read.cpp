/*
 * A recursive-descent reader turns a JSON text into a JsonValue tree, and helpers look up a text
 * member or write a string literal. readJson makes a Reader whose one cursor, at_, is shared by
 * the parsing methods: each starts at the first character of its piece and, on success, leaves at_
 * just past it. A false from any of them ends the whole read, so a half-filled tree is never
 * returned. Depth is handed down through value, object and array, which bounds the recursion.
 */
#include "core/json_read.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <system_error>

namespace selvary {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Exponents are counted up to here: far beyond any double, and no overflow.
constexpr long kExponentCap = 100'000;

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
// Callers must not pass a surrogate or anything past U+10FFFF, since neither is checked here.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> whole() {
    JsonValue v;
    skipSpace();
    if (!value(v, 0)) return std::nullopt;
    skipSpace();
    // Only white space may follow the value, so "{} x" is refused although "{}" alone is a whole
    // text.
    if (at_ != text_.size()) return std::nullopt;
    return v;
  }

 private:
  bool more() const { return at_ < text_.size(); }
  // The '\0' at the end matches nothing the grammar expects, so callers can test for a character
  // without first asking whether there is one.
  char peek() const { return more() ? text_[at_] : '\0'; }

  void skipSpace() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  // A longer word such as "truex" passes here, but the "x" is then refused by the caller, which
  // wants a comma, a closing bracket or the end.
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  // Expects a fresh v: "false" relies on the default of boolean, and texts and members are
  // appended. The first character alone picks the kind; whatever fits no other case goes to
  // number, which fails unless it finds digits.
  bool value(JsonValue& v, int depth) {
    switch (peek()) {
      case '{': return object(v, depth + 1);
      case '[': return array(v, depth + 1);
      case '"': v.kind = JsonValue::Kind::text; return string(v.text);
      case 't': v.kind = JsonValue::Kind::boolean; v.boolean = true; return word("true");
      case 'f': v.kind = JsonValue::Kind::boolean; return word("false");
      case 'n': v.kind = JsonValue::Kind::null; return word("null");
      default: v.kind = JsonValue::Kind::number; return number(v.number);
    }
  }

  bool object(JsonValue& v, int depth) {
    // The outermost container has depth 1, so 64 nested ones are read and the 65th is refused
    // before anything inside it is looked at.
    if (depth > kJsonDepthLimit) return false;
    v.kind = JsonValue::Kind::object;
    ++at_;
    skipSpace();
    if (peek() == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      JsonMember m;
      // After a comma the loop comes back here, so "{\"a\":1,}" fails: a name has to follow.
      // Repeated names are all stored, and member() picks among them.
      if (peek() != '"' || !string(m.name)) return false;
      skipSpace();
      if (peek() != ':') return false;
      ++at_;
      skipSpace();
      if (!value(m.value, depth)) return false;
      v.members.push_back(std::move(m));
      skipSpace();
      if (peek() == '}') {
        ++at_;
        return true;
      }
      if (peek() != ',') return false;
      ++at_;
      skipSpace();
    }
  }

  bool array(JsonValue& v, int depth) {
    if (depth > kJsonDepthLimit) return false;
    v.kind = JsonValue::Kind::array;
    ++at_;
    skipSpace();
    if (peek() == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      JsonValue item;
      // In "[1,]" the bracket after the comma reaches value as if it were a number and fails
      // there, so a trailing comma is refused.
      if (!value(item, depth)) return false;
      v.items.push_back(std::move(item));
      skipSpace();
      if (peek() == ']') {
        ++at_;
        return true;
      }
      if (peek() != ',') return false;
      ++at_;
      skipSpace();
    }
  }

  bool hex4(char32_t& out) {
    // at_ never passes the end of the text, so this subtraction cannot wrap around.
    if (text_.size() - at_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[at_++];
      out <<= 4;
      if (isDigit(c)) out |= static_cast<char32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') out |= static_cast<char32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') out |= static_cast<char32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  // After "\u": one code point, two escapes for a surrogate pair.
  bool unicodeEscape(std::string& out) {
    char32_t c;
    if (!hex4(c)) return false;
    if (c >= 0xD800 && c <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
      std::size_t back = at_;
      at_ += 2;
      char32_t low;
      if (!hex4(low)) return false;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
        appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        return true;
      }
      at_ = back;  // not its pair: the next escape stands alone
    }
    appendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? kReplacement : c);
    return true;
  }

  // One UTF-8 sequence as written, checked against the well-formed forms
  // (no overlong forms, no surrogates, nothing past U+10FFFF).
  bool utf8(std::string& out) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text_[at_ + i]); };
    std::uint8_t b = byte(0);
    std::size_t n;
    // Only the second byte's range ever narrows: after E0 and F0 a low one would be an overlong
    // form, after ED a high one a surrogate, after F4 a high one past U+10FFFF. Leads C0 and C1
    // could only begin overlong forms and are refused outright.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
      n = 3;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // Must come before the checks below, because byte() indexes the text without a bounds check.
    if (text_.size() - at_ < n) return false;
    if (byte(1) < lo || byte(1) > hi) return false;
    for (std::size_t i = 2; i < n; ++i) {
      if (byte(i) < 0x80 || byte(i) > 0xBF) return false;
    }
    out.append(text_.substr(at_, n));
    at_ += n;
    return true;
  }

  bool string(std::string& out) {
    ++at_;  // the opening quote
    while (more()) {
      char c = text_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      // A raw control character, line breaks included, has to be written as an escape inside a
      // JSON string.
      if (static_cast<std::uint8_t>(c) < 0x20) return false;
      if (static_cast<std::uint8_t>(c) >= 0x80) {
        if (!utf8(out)) return false;
        continue;
      }
      ++at_;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (!more()) return false;
      char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!unicodeEscape(out)) return false;
          break;
        default: return false;
      }
    }
    return false;
  }

  // At least one digit is required, which is what refuses "-", "1." and "1e".
  bool digits() {
    std::size_t from = at_;
    while (more() && isDigit(peek())) ++at_;
    return at_ > from;
  }

  // The grammar is walked by hand first, because from_chars also takes forms JSON does not have,
  // such as "inf" or "01". It then converts exactly the stretch that was walked.
  bool number(double& out) {
    const std::size_t from = at_;
    const bool negative = peek() == '-';
    if (negative) ++at_;
    // How far the first significant digit lies from the decimal point, for
    // a number too large or too small for a double.
    long magnitude = 0;
    // A leading zero stands alone: in "01" the 1 is left over, and the caller refuses it.
    if (peek() == '0') {
      ++at_;
    } else {
      std::size_t start = at_;
      if (!digits()) return false;
      magnitude = static_cast<long>(at_ - start);
    }
    if (peek() == '.') {
      ++at_;
      std::size_t start = at_;
      if (!digits()) return false;
      if (magnitude == 0) {
        std::size_t zeros = start;
        while (zeros < at_ && text_[zeros] == '0') ++zeros;
        // For 0.001 this gives -2, where 120.5 has already given 3 from its whole digits.
        magnitude = -static_cast<long>(zeros - start);
      }
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      bool down = peek() == '-';
      if (peek() == '+' || peek() == '-') ++at_;
      long exponent = 0;
      std::size_t start = at_;
      if (!digits()) return false;
      // The loop stops once the cap is reached, so exponent stays below 1,000,000 and fits even a
      // 32-bit long. at_ is already past all the digits.
      for (std::size_t i = start; i < at_ && exponent < kExponentCap; ++i) exponent = exponent * 10 + (text_[i] - '0');
      magnitude += down ? -exponent : exponent;
    }
    const char* first = text_.data() + from;
    const char* last = text_.data() + at_;
    auto [end, error] = std::from_chars(first, last, out);
    // from_chars reports too large and too small with the same error and leaves out untouched, so
    // magnitude decides: 1e400 has 1 + 400 and becomes infinity, 1e-400 has 1 - 400 and becomes 0.
    if (error == std::errc::result_out_of_range) {
      out = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
      if (negative) out = -out;
      return true;
    }
    return error == std::errc() && end == last;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue* JsonValue::member(std::string_view name) const {
  if (kind != Kind::object) return nullptr;
  // The pointer handed back leads into this value's own members, so it must not be used after the
  // value is gone or its members change.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->name == name) return &it->value;
  }
  return nullptr;
}

std::optional<JsonValue> readJson(std::string_view json) { return Reader(json).whole(); }

std::string jsonTextMember(std::string_view json, std::string_view name) {
  std::optional<JsonValue> root = readJson(json);
  const JsonValue* v = root ? root->member(name) : nullptr;
  // The text is copied out here, since v points into root, which ends with this function.
  return v && v->kind == JsonValue::Kind::text ? v->text : "";
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  // As unsigned char, the bytes of a UTF-8 sequence stay above 0x20 and pass through unchanged; as
  // a signed char they would be negative and be escaped as controls.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace selvary
