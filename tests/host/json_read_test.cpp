// The reader of the page's JSON: what it takes, what it refuses, and that
// hostile texts (deep nesting, broken UTF-8, cut-off input) are refused
// without harm.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/json_read.h"

using namespace selvary;

namespace {

TEST(JsonRead, TextMembers) {
  struct Case {
    std::string json;
    const char* name;
    std::string text;
  } cases[] = {
      {R"({"link":"https://a.example/x","n":4})", "link", "https://a.example/x"},
      {R"( { "n" : [1, {"link": "inner"}], "link" : "outer" } )", "link", "outer"},
      {R"({"t":"\"\\\/\b\f\n\r\t"})", "t", "\"\\/\b\f\n\r\t"},
      {R"({"t":"caf\u00e9 \u0915 \ud83d\ude00"})", "t", "caf\xC3\xA9 \xE0\xA4\x95 \xF0\x9F\x98\x80"},
      // UTF-8 as written is kept.
      {"{\"t\":\"Kr\xC3\xB8yer \xE2\x80\x94 \xF0\x9F\x98\x80\"}", "t", "Kr\xC3\xB8yer \xE2\x80\x94 \xF0\x9F\x98\x80"},
      // A lone surrogate, first or second half, and a high one before another escape.
      {R"({"t":"a\ud800b\udc00c\ud800\u0041"})", "t", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "A"},
      {R"({"t":"\u0000"})", "t", std::string(1, '\0')},
      // The last of repeated members, as JSON.parse.
      {R"({"t":"first","t":"last"})", "t", "last"},
      // Not a text, or not there.
      {R"({"t":5})", "t", ""},
      {R"({"t":null})", "t", ""},
      {R"({"t":["x"]})", "t", ""},
      {R"({"T":"x"})", "t", ""},
      {R"(["t","x"])", "t", ""},
      {R"("t")", "t", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonTextMember(c.json, c.name), c.text) << c.json;
}

TEST(JsonRead, RefusesWhatIsNotJson) {
  const std::string refused[] = {
      "", " ", "nul", "tru", "{", "}", "[", "[1,]", "[,1]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "{'a':1}",
      "\"open", "\"bad \\x escape\"", "\"\\u12\"", "\"\\u12g4\"", "\"tab\there\"", "\"line\nbreak\"",
      "01", "-", "1.", ".5", "1e", "1e+", "+1", "0x10", "NaN", "Infinity", "1 2", "{} {}", "nullx",
      // Broken UTF-8: a lone continuation byte, a cut sequence, overlong forms,
      // a surrogate written out, beyond U+10FFFF.
      "\"\x80\"", "\"\xC3\"", "\"\xC0\xAF\"", "\"\xE0\x80\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"",
      "\"\xF8\x88\x80\x80\x80\"", std::string("\"a\0b\"", 5)};
  for (const std::string& text : refused) EXPECT_FALSE(readJson(text).has_value()) << text;
}

TEST(JsonRead, ValuesAndNumbers) {
  std::optional<JsonValue> v = readJson(R"( [true, false, null, -0.5e2, 0, 12345678901234567890, 1e400, -1e400, 1e-400] )");
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->items.size(), 9u);
  EXPECT_EQ(v->items[0].kind, JsonValue::Kind::boolean);
  EXPECT_TRUE(v->items[0].boolean);
  EXPECT_FALSE(v->items[1].boolean);
  EXPECT_EQ(v->items[2].kind, JsonValue::Kind::null);
  EXPECT_EQ(v->items[3].number, -50);
  EXPECT_EQ(v->items[4].number, 0);
  EXPECT_EQ(v->items[5].number, 12345678901234567890.0);
  EXPECT_EQ(v->items[6].number, INFINITY);
  EXPECT_EQ(v->items[7].number, -INFINITY);
  EXPECT_EQ(v->items[8].number, 0);
  EXPECT_EQ(v->member("x"), nullptr);
}

TEST(JsonRead, NestingIsBounded) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(readJson(nested(kJsonDepthLimit)).has_value());
  EXPECT_FALSE(readJson(nested(kJsonDepthLimit + 1)).has_value());
  // Far deeper than any stack would take, refused at once.
  EXPECT_FALSE(readJson(std::string(10'000'000, '[')).has_value());
  std::string objects;
  for (int i = 0; i <= kJsonDepthLimit; ++i) objects += "{\"a\":";
  objects += "1" + std::string(kJsonDepthLimit + 1, '}');
  EXPECT_FALSE(readJson(objects).has_value());
}

}  // namespace
