// A JSON value read from text, and JSON texts written from strings: what
// crosses WebView2's message channel and script results. Texts are UTF-8;
// a number keeps the form it was written in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  // Nothing when `text` is not one JSON value (surrounding white space aside)
  // or nests deeper than kMaxDepth.
  static std::optional<JsonValue> parse(std::string_view text);
  static constexpr int kMaxDepth = 256;

  Kind kind() const { return kind_; }
  bool isString() const { return kind_ == Kind::String; }
  // A string's contents, or a number as written.
  const std::string& text() const { return text_; }
  bool boolean() const { return boolean_; }
  // A number's value; 0 for anything else.
  double number() const;
  const std::vector<JsonValue>& items() const { return items_; }
  // An object's member, or nothing.
  const JsonValue* find(std::string_view key) const;
  // The member's text when it is a string; empty otherwise.
  std::string stringAt(std::string_view key) const;

  // The value as JSON text again.
  std::string dump() const;

 private:
  friend class JsonReader;
  Kind kind_ = Kind::Null;
  bool boolean_ = false;
  std::string text_;
  std::vector<JsonValue> items_;
  std::vector<std::string> keys_;  // an object's keys, beside items_
};

// `text` as a JSON string literal, quotes included.
std::string jsonQuote(std::string_view text);

}  // namespace standin
