#include "platform/windows/webview_script.h"

#include <cctype>
#include <cmath>

#include "core/json_read.h"

namespace selvary {

namespace {

// The page's bookkeeping of calls under way, shared by every bound function of
// a document. Not enumerable, so page code walking window never meets it.
constexpr const char* kCallsGlobal = "__svCalls";

// The wrapper's answers: a throw, or a value (its JSON follows).
constexpr char kThrew = 'T';
constexpr char kValue = 'V';

// Page ids are counters from 1; anything past this is no id of ours.
constexpr double kLargestId = 9007199254740991.0;  // 2^53 - 1

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string bindingScript(const std::string& name, const std::string& mismatch) {
  const std::string n = jsonString(name);
  const std::string calls = jsonString(kCallsGlobal);
  return "(function(){var webview=window.chrome&&window.chrome.webview;if(!webview)return;"
         "var calls=window[" + calls + "];"
         "if(!calls){var waiting={};"
         "calls={token:String(Math.random()).slice(2)+String(Date.now()),next:0,"
         "send:function(name,args){var id=++calls.next;return new Promise(function(resolve,reject){"
         "waiting[id]=[resolve,reject];"
         "try{webview.postMessage({sv:calls.token,id:id,name:name,args:args});}"
         "catch(e){delete waiting[id];reject(e);}});},"
         "settle:function(token,id,error,json){var w=waiting[id];if(token!==calls.token||!w)return;"
         "delete waiting[id];if(error){w[1](new Error(error));return;}"
         "var value=null;try{value=JSON.parse(json);}catch(e){}w[0](value);}};"
         "Object.defineProperty(window," + calls + ",{value:calls});}"
         "window[" + n + "]=function(){var args=Array.prototype.slice.call(arguments);"
         "for(var i=0;i<args.length;i++)if(typeof args[i]!==\"string\")"
         "return Promise.reject(new Error(" + jsonString(mismatch) + "));"
         "return calls.send(" + n + ",args);};})();";
}

std::optional<BoundCall> readBoundCall(const std::string& messageJson) {
  std::optional<JsonValue> message = readJson(messageJson);
  if (!message || message->kind != JsonValue::Kind::object) return std::nullopt;
  const JsonValue* token = message->member("sv");
  const JsonValue* id = message->member("id");
  const JsonValue* name = message->member("name");
  const JsonValue* args = message->member("args");
  if (!token || token->kind != JsonValue::Kind::text || !id || id->kind != JsonValue::Kind::number || !name ||
      name->kind != JsonValue::Kind::text || !args || args->kind != JsonValue::Kind::array) {
    return std::nullopt;
  }
  double n = id->number;
  if (!(n >= 1 && n <= kLargestId) || std::floor(n) != n) return std::nullopt;
  BoundCall call;
  call.token = token->text;
  call.id = static_cast<std::uint64_t>(n);
  call.name = name->text;
  for (const JsonValue& a : args->items) {
    // A call with anything but texts is refused whole; what it held is not kept.
    call.textsOnly = call.textsOnly && a.kind == JsonValue::Kind::text;
    call.args.push_back(a.kind == JsonValue::Kind::text ? a.text : std::string());
  }
  return call;
}

std::string replyScript(const BoundCall& call, const std::string& error, const std::string& resultJson) {
  const std::string calls = "window[" + jsonString(kCallsGlobal) + "]";
  return calls + "&&" + calls + ".settle(" + jsonString(call.token) + "," + std::to_string(call.id) + "," +
         (error.empty() ? std::string("null") : jsonString(error)) + "," +
         jsonString(resultJson.empty() ? "null" : resultJson) + ")";
}

std::string evaluationScript(const std::string& script) {
  // An indirect eval runs the text as a script of its own in the global
  // scope and gives its completion value, as the other engines' evaluate
  // does (the page sets no policy against eval). A promise or a function has
  // no JSON form worth carrying: null.
  return std::string("(function(){var r;try{r=(0,eval)(") + jsonString(script) + ");}catch(e){return \"" +
         kThrew + "\";}try{if(r!==null&&(typeof r===\"object\"||typeof r===\"function\")&&"
                  "typeof r.then===\"function\")return \"" + kValue + "null\";"
                  "var j=JSON.stringify(r);return \"" + kValue + "\"+(j===undefined?\"null\":j);}"
                  "catch(e){return \"" + kValue + "null\";}})()";
}

Evaluation readEvaluation(const std::string& answerJson) {
  Evaluation out;
  std::optional<JsonValue> answer = readJson(answerJson);
  if (!answer || answer->kind != JsonValue::Kind::text || answer->text.empty() || answer->text[0] != kValue) {
    out.threw = true;
    return out;
  }
  out.json = answer->text.substr(1);
  return out;
}

std::string originOf(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || url.compare(colon, 3, "://") != 0) return {};
  std::string scheme = lower(url.substr(0, colon));
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  size_t start = colon + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  std::string host, port;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return {};
    host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return {};
      port = authority.substr(close + 2);
    }
  } else {
    size_t p = authority.rfind(':');
    host = authority.substr(0, p);
    if (p != std::string::npos) port = authority.substr(p + 1);
  }
  if (host.empty()) return {};
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return {};
  }
  if (port.empty()) {
    if (scheme == "http" || scheme == "ws") port = "80";
    else if (scheme == "https" || scheme == "wss") port = "443";
    else return scheme + "://" + lower(host);
  }
  size_t nonZero = port.find_first_not_of('0');
  port = nonZero == std::string::npos ? "0" : port.substr(nonZero);
  return scheme + "://" + lower(host) + ":" + port;
}

}  // namespace selvary
