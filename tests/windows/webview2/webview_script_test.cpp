// The bridge's texts without a web view: origins, the page's call messages,
// the evaluation wrapper's answers and the JSON reading under them.
#include <gtest/gtest.h>

#include "json_value.h"
#include "platform/windows/webview_script.h"

namespace selvary {
namespace {

TEST(Origin, SchemeHostAndPortOnly) {
  struct Case {
    const char* url;
    const char* origin;
  } cases[] = {
      {"http://127.0.0.1:8123/index.html", "http://127.0.0.1:8123"},
      {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
      {"HTTP://LocalHost:8123/a?b#c", "http://localhost:8123"},
      {"http://example.test/", "http://example.test:80"},
      {"https://example.test/x", "https://example.test:443"},
      {"http://user:pw@127.0.0.1:9/x", "http://127.0.0.1:9"},
      {"http://127.0.0.1:08123/", "http://127.0.0.1:8123"},
      {"http://[::1]:8080/x", "http://[::1]:8080"},
      {"http://127.0.0.1:80@evil.test:81/", "http://evil.test:81"},
      {"about:blank", ""},
      {"/index.html", ""},
      {"http:///x", ""},
      {"http://127.0.0.1:12ab/", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(originOf(c.url), c.origin) << c.url;
}

TEST(BoundCall, OnlyWellFormedCallsAreRead) {
  auto call = readBoundCall(R"({"sv":"tok","id":7,"name":"svDone","args":["a","\u0000b"]})");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->token, "tok");
  EXPECT_EQ(call->id, 7u);
  EXPECT_EQ(call->name, "svDone");
  // The length 2 is given because a plain literal would end at its leading null and compare as
  // empty.
  EXPECT_EQ(call->args, (std::vector<std::string>{"a", std::string("\0b", 2)}));
  EXPECT_TRUE(call->textsOnly);

  // A number among the arguments does not refuse the call; it only clears textsOnly, which leaves
  // the decision to the caller.
  auto mixed = readBoundCall(R"({"sv":"t","id":1,"name":"f","args":["a",5]})");
  ASSERT_TRUE(mixed.has_value());
  EXPECT_FALSE(mixed->textsOnly);

  // An id has to be a whole number above 0 that fits its type: 1e300 is whole but far too large.
  const char* refused[] = {
      R"("just a text")",
      R"({"id":1,"name":"f","args":[]})",              // no token
      R"({"sv":"t","id":"1","name":"f","args":[]})",   // id not a number
      R"({"sv":"t","id":1.5,"name":"f","args":[]})",   // nor a whole one
      R"({"sv":"t","id":0,"name":"f","args":[]})",
      R"({"sv":"t","id":1e300,"name":"f","args":[]})",
      R"({"sv":"t","id":1,"name":2,"args":[]})",
      R"({"sv":"t","id":1,"name":"f","args":"a"})",
      R"({"sv":"t","id":1,"name":"f","args":[})",
  };
  for (const char* text : refused) EXPECT_FALSE(readBoundCall(text).has_value()) << text;
}

// The answer is itself a JSON text. Unquoted, "V2" is the mark V followed by the value's JSON, 2,
// while T stands for a throw. The mark keeps a thrown null apart from the value null, and an
// answer with neither mark counts as a throw.
TEST(Evaluation, TheWrappersAnswerAndAnythingElse) {
  struct Case {
    const char* answer;
    bool threw;
    const char* json;
  } cases[] = {
      {R"("V2")", false, "2"},
      {R"("V{\"a\":[1]}")", false, R"({"a":[1]})"},
      {R"("Vnull")", false, "null"},
      {R"("T")", true, "null"},
      {"null", true, "null"},  // the wrapper did not run: the document went meanwhile
      {"2", true, "null"},
      {"", true, "null"},
  };
  for (const Case& c : cases) {
    Evaluation e = readEvaluation(c.answer);
    EXPECT_EQ(e.threw, c.threw) << c.answer;
    EXPECT_EQ(e.json, c.json) << c.answer;
  }
}

// The stand-in runtime's own JSON, which carries what the host hears.
TEST(StandinJson, TextsAndNestingAsWritten) {
  using standin::JsonValue;
  using standin::jsonQuote;
  auto v = JsonValue::parse(" {\"a\": [1, -2.5e3, true, null, \"x\\ny\"], \"b\": {}} ");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->dump(), R"({"a":[1,-2.5e3,true,null,"x\u000ay"],"b":{}})");
  EXPECT_EQ(v->find("a")->items()[1].number(), -2500);

  // A surrogate pair joins into one character: d83d and de00 make U+1F600, four bytes in UTF-8. A
  // lone half becomes U+FFFD (EF BF BD) and the character after it is kept. The last such literal
  // is split before "A" because A is a hex digit and would extend the \xBD escape.
  struct Case {
    const char* json;
    const char* text;  // UTF-8
  } strings[] = {
      {R"("\u00e9\u20ac")", "\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83d")", "\xEF\xBF\xBD"},         // a lone high surrogate
      {R"("\ude00x")", "\xEF\xBF\xBDx"},       // a lone low one
      {R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A"},
      {R"("\"\\\/\b\f\r\t")", "\"\\/\b\f\r\t"},
  };
  for (const Case& c : strings) {
    auto s = JsonValue::parse(c.json);
    ASSERT_TRUE(s && s->isString()) << c.json;
    EXPECT_EQ(s->text(), c.text) << c.json;
  }
  auto nul = JsonValue::parse(R"("a\u0000b")");
  ASSERT_TRUE(nul.has_value());
  EXPECT_EQ(nul->text(), std::string("a\0b", 3));
  // Four characters go in: a, a null, a quote and 0x1f. The explicit length carries the null
  // across.
  EXPECT_EQ(jsonQuote(std::string("a\0\"\x1f", 4)), R"("a\u0000\"\u001f")");

  const char* broken[] = {"", "{", "[1,]", "{\"a\" 1}", "01", "1.", "-", "\"\x01\"", "\"\\x\"", "\"\\u12\"",
                          "tru", "1 2", "{\"a\":1,}"};
  for (const char* text : broken) EXPECT_FALSE(JsonValue::parse(text).has_value()) << text;

  // The brackets balance, so depth alone can be the reason for refusal. Exactly kMaxDepth levels
  // pass and two more fail.
  std::string deep(JsonValue::kMaxDepth + 2, '[');
  deep += std::string(JsonValue::kMaxDepth + 2, ']');
  EXPECT_FALSE(JsonValue::parse(deep).has_value());
  std::string fine(JsonValue::kMaxDepth, '[');
  fine += std::string(JsonValue::kMaxDepth, ']');
  EXPECT_TRUE(JsonValue::parse(fine).has_value());
}

}  // namespace
}  // namespace selvary
