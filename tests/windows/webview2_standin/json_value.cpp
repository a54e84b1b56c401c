#include "json_value.h"

#include <cstdlib>

namespace standin {

namespace {

constexpr unsigned kReplacement = 0xFFFD;  // stands in for a lone surrogate

void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  std::optional<JsonValue> document() {
    JsonValue v;
    space();
    if (!value(v, 0)) return std::nullopt;
    space();
    if (at_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  bool value(JsonValue& v, int depth) {
    if (depth > JsonValue::kMaxDepth || at_ >= s_.size()) return false;
    char c = s_[at_];
    if (c == '{') return object(v, depth);
    if (c == '[') return array(v, depth);
    if (c == '"') {
      v.kind_ = JsonValue::Kind::String;
      return string(v.text_);
    }
    if (c == '-' || isDigit(c)) return number(v);
    if (word("true")) {
      v.kind_ = JsonValue::Kind::Bool;
      v.boolean_ = true;
      return true;
    }
    if (word("false")) {
      v.kind_ = JsonValue::Kind::Bool;
      return true;
    }
    if (word("null")) return true;
    return false;
  }

  bool object(JsonValue& v, int depth) {
    v.kind_ = JsonValue::Kind::Object;
    ++at_;
    space();
    if (take('}')) return true;
    for (;;) {
      space();
      std::string key;
      if (at_ >= s_.size() || s_[at_] != '"' || !string(key)) return false;
      space();
      if (!take(':')) return false;
      space();
      JsonValue item;
      if (!value(item, depth + 1)) return false;
      v.keys_.push_back(std::move(key));
      v.items_.push_back(std::move(item));
      space();
      if (take('}')) return true;
      if (!take(',')) return false;
    }
  }

  bool array(JsonValue& v, int depth) {
    v.kind_ = JsonValue::Kind::Array;
    ++at_;
    space();
    if (take(']')) return true;
    for (;;) {
      space();
      JsonValue item;
      if (!value(item, depth + 1)) return false;
      v.items_.push_back(std::move(item));
      space();
      if (take(']')) return true;
      if (!take(',')) return false;
    }
  }

  bool number(JsonValue& v) {
    size_t start = at_;
    take('-');
    if (take('0')) {
    } else if (at_ < s_.size() && isDigit(s_[at_])) {
      while (at_ < s_.size() && isDigit(s_[at_])) ++at_;
    } else {
      return false;
    }
    if (take('.')) {
      if (!digits()) return false;
    }
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    v.kind_ = JsonValue::Kind::Number;
    v.text_.assign(s_.substr(start, at_ - start));
    return true;
  }

  bool digits() {
    size_t start = at_;
    while (at_ < s_.size() && isDigit(s_[at_])) ++at_;
    return at_ > start;
  }

  bool hex4(unsigned& out) {
    if (s_.size() - at_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[at_++];
      out <<= 4;
      if (isDigit(c)) out |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') out |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') out |= static_cast<unsigned>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  bool string(std::string& out) {
    ++at_;  // the opening quote
    for (;;) {
      if (at_ >= s_.size()) return false;
      char c = s_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= s_.size()) return false;
      char e = s_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00) {
            // A high surrogate pairs with a following \u low one.
            size_t mark = at_;
            unsigned low = 0;
            if (s_.substr(at_, 2) == "\\u" && (at_ += 2, hex4(low)) && low >= 0xDC00 && low < 0xE000) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              at_ = mark;
              cp = kReplacement;
            }
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            cp = kReplacement;
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  bool word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool take(char c) {
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
  }

  std::string_view s_;
  size_t at_ = 0;
};

std::optional<JsonValue> JsonValue::parse(std::string_view text) { return JsonReader(text).document(); }

double JsonValue::number() const {
  if (kind_ != Kind::Number) return 0;
  return std::strtod(text_.c_str(), nullptr);
}

const JsonValue* JsonValue::find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return &items_[i];
  }
  return nullptr;
}

std::string JsonValue::stringAt(std::string_view key) const {
  const JsonValue* v = find(key);
  return v && v->isString() ? v->text_ : std::string();
}

std::string JsonValue::dump() const {
  switch (kind_) {
    case Kind::Null: return "null";
    case Kind::Bool: return boolean_ ? "true" : "false";
    case Kind::Number: return text_;
    case Kind::String: return jsonQuote(text_);
    case Kind::Array: {
      std::string out = "[";
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ',';
        out += items_[i].dump();
      }
      return out + "]";
    }
    case Kind::Object: {
      std::string out = "{";
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ',';
        out += jsonQuote(keys_[i]) + ":" + items_[i].dump();
      }
      return out + "}";
    }
  }
  return "null";
}

std::string jsonQuote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace standin
