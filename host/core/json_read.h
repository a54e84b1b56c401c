// Reads the JSON the page hands back (the day's pick, answers to questions
// put to it). The text comes from a page, so any input is taken without
// fault: what is not JSON gives no value, never a crash, and nesting is
// bounded so that a deep text cannot use up the stack.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvary {

struct JsonMember;

struct JsonValue {
  enum class Kind { null, boolean, number, text, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in the order written

  // The member of that name (the last one, as JSON.parse takes it); nothing
  // when this is not an object or has none.
  const JsonValue* member(std::string_view name) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// How deep arrays and objects may nest; deeper texts are refused.
inline constexpr int kJsonDepthLimit = 64;

// The value of a whole JSON text (RFC 8259): nothing when it is not one, when
// it nests deeper than kJsonDepthLimit or when a text is not valid UTF-8. A
// number beyond a double's range reads as an infinity or as 0; a lone
// surrogate escape as U+FFFD, since UTF-8 cannot carry it.
std::optional<JsonValue> readJson(std::string_view json);

// `text` (UTF-8) as a JSON string literal, quotes included; also a valid
// JavaScript string literal, for scripts that carry a text to the page.
std::string jsonString(std::string_view text);

// The text member `name` of a JSON object; empty when the JSON, the member or
// its text is missing.
std::string jsonTextMember(std::string_view json, std::string_view name);

}  // namespace selvary
