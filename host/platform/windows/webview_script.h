// The texts that carry the bridge over WebView2's message channel and script
// calls: the page side of a bound function, the host's reply, the wrapper that
// tells a thrown script from its result, and the origin of an address.
// Platform-free, so tests read them without a web view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvary {

// Added to every document: defines window[name] as a function that posts its
// arguments to the host and returns a promise the host's reply settles. Any
// argument that is not a text rejects at once with `mismatch`.
std::string bindingScript(const std::string& name, const std::string& mismatch);

// One call of a bound function, as the page posted it.
struct BoundCall {
  std::string token;  // the document's, so a reply finds no other document's call
  std::uint64_t id = 0;
  std::string name;
  std::vector<std::string> args;
  bool textsOnly = true;  // every argument was a text
};
// Nothing when the message is not a bound call.
std::optional<BoundCall> readBoundCall(const std::string& messageJson);

// Settles a call's promise: rejected with `error` when it is not empty, else
// resolved with `resultJson` (null when that is not JSON).
std::string replyScript(const BoundCall& call, const std::string& error, const std::string& resultJson);

// ExecuteScript answers "null" alike for a script that threw and one whose
// value is null; this wrapper runs `script` and answers a text that says which.
std::string evaluationScript(const std::string& script);
struct Evaluation {
  bool threw = false;
  std::string json = "null";
};
// Reads the wrapper's answer (ExecuteScript's JSON). Anything else means the
// wrapper did not run, which counts as a throw: the script had no effect.
Evaluation readEvaluation(const std::string& answerJson);

// scheme://host:port of an absolute address (the port always written, the
// scheme's own when the address names none); empty when it is not absolute.
std::string originOf(const std::string& url);

}  // namespace selvary
