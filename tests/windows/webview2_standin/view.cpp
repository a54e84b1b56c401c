/*
 * Drives one browser page over the DevTools protocol behind the WebView2 calls the host makes.
 * open() makes a target, attaches a session to it and passes to readyTarget(), which prepares the
 * page before its callers are told it is ready. Host calls become protocol commands on that
 * session, and handlers are answered from the replies. targetGone_, opening_ and crashed_ decide
 * whether a call goes out at once, waits in withTarget() for a new target, or is answered as
 * failed. Script calls are kept in outstanding_ so that a close or crash can still answer them.
 */
#include "objects.h"
#include "page_shim.h"
#include "platform/windows/webview2/wide.h"

namespace standin {


namespace {

const HRESULT kGone = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

// Document requests wait for the host's NavigationStarting before they go.
constexpr const char* kDocumentRequests =
    R"({"patterns":[{"urlPattern":"*","resourceType":"Document","requestStage":"Request"}]})";

// What ExecuteScript answers for a result by value: its JSON, or null where
// the runtime gives null (undefined, a throw, a value without JSON form).
std::string resultJson(const JsonValue* reply) {
  // For 1+2 the reply holds {"result":{"type":"number","value":3}} and the answer is 3; for
  // undefined there is no value field and the answer is null.
  if (!reply || reply->find("exceptionDetails")) return "null";
  const JsonValue* result = reply->find("result");
  const JsonValue* value = result ? result->find("value") : nullptr;
  return value ? value->dump() : "null";
}

}  // namespace

View::View(Environment* environment)
    : environment_(ComPtr<Environment>::share(environment)), settings_(new Settings()) {
  environment->watch(this);
}

View::~View() { environment_->forget(this); }

void View::command(const std::string& method, const std::string& params, Cdp::Reply reply) {
  environment_->cdp().send(method, params, sessionId_, std::move(reply));
}

// Works in stages, the next one started from the reply to the last; a stage that fails ends in
// finish(false). While opening_ is set, withTarget() starts no second open.
void View::open(std::function<void(bool)> done) {
  opening_ = true;
  ComPtr<View> self = ComPtr<View>::share(this);
  auto finish = [self, done](bool ok) {
    // The flags are settled before the callbacks run, so one that comes back to withTarget() sees
    // the outcome. After a failure targetGone_ is true, and the next withTarget() can try again.
    self->opening_ = false;
    self->targetGone_ = !ok;
    done(ok);
    // Taken out first, since a callback may add to waitingForTarget_ while the loop runs.
    auto waiting = std::move(self->waitingForTarget_);
    self->waitingForTarget_.clear();
    for (auto& then : waiting) then(ok);
  };
  environment_->cdp().send(
      "Target.createTarget", R"({"url":"about:blank"})", "", [self, finish](const JsonValue* made, const std::string&) {
        std::string targetId = made ? made->stringAt("targetId") : std::string();
        if (targetId.empty() || self->closed_) {
          finish(false);
          return;
        }
        self->targetId_ = targetId;
        self->environment_->cdp().send(
            "Target.attachToTarget", "{\"targetId\":" + jsonQuote(targetId) + ",\"flatten\":true}", "",
            [self, finish](const JsonValue* attached, const std::string&) {
              std::string session = attached ? attached->stringAt("sessionId") : std::string();
              if (session.empty()) {
                finish(false);
                return;
              }
              self->sessionId_ = session;
              // A provisional value; readyTarget() replaces it with the id from Page.getFrameTree.
              self->mainFrameId_ = self->targetId_;
              self->source_ = "about:blank";
              self->contextFrames_.clear();
              self->crashed_ = false;
              self->readyTarget(finish);
            });
      });
}

// Success needs a result for every command sent here: note marks the shared count as failed when a
// reply has none, and the last reply passes the verdict to done. The raw this in that last
// callback holds because the done given by open() carries a reference to the view.
void View::readyTarget(std::function<void(bool)> done) {
  // Commands of one session run in order: the last reply says all are in.
  struct Count {
    bool failed = false;
  };
  auto count = std::make_shared<Count>();
  auto note = [count](const JsonValue* result, const std::string&) {
    if (!result) count->failed = true;
  };
  command("Page.enable", "{}", note);
  command("Runtime.enable", "{}", note);
  command("Fetch.enable", kDocumentRequests, note);
  command("Runtime.addBinding", "{\"name\":" + jsonQuote(kPostBinding) + "}", note);
  command("Page.addScriptToEvaluateOnNewDocument", "{\"source\":" + jsonQuote(pageShim()) + "}", note);
  // These are the scripts kept by AddScriptToExecuteOnDocumentCreated(), so a target made again
  // gets them in the same order, after the shim.
  for (const std::string& script : documentScripts_) {
    command("Page.addScriptToEvaluateOnNewDocument", "{\"source\":" + jsonQuote(script) + "}", note);
  }
  command("Page.getFrameTree", "{}", [this, count, done](const JsonValue* tree, const std::string&) {
    const JsonValue* frameTree = tree ? tree->find("frameTree") : nullptr;
    const JsonValue* frame = frameTree ? frameTree->find("frame") : nullptr;
    if (frame) mainFrameId_ = frame->stringAt("id");
    done(!count->failed && frame != nullptr);
  });
}

void View::withTarget(std::function<void(bool)> then) {
  if (!usable()) {
    then(false);
    return;
  }
  if (!targetGone_) {
    then(true);
    return;
  }
  waitingForTarget_.push_back(std::move(then));
  if (!opening_) open([](bool) {});
}

// A second call does nothing. closed_ is set first so that onEvent() ignores what the browser
// still sends, including the end of the target closed here.
void View::close() {
  if (closed_) return;
  closed_ = true;
  if (!targetId_.empty() && !targetGone_) {
    environment_->cdp().send("Target.closeTarget", "{\"targetId\":" + jsonQuote(targetId_) + "}", "", {});
  }
  failOutstanding();
  navigationStarting_.clear();
  frameNavigationStarting_.clear();
  navigationCompleted_.clear();
  webMessageReceived_.clear();
  processFailed_.clear();
  environment_->forget(this);
}

void View::failOutstanding() {
  // The browser drops a closed or crashed page's replies; the runtime still
  // answers each call, as failed, on a later turn.
  auto waiting = std::move(outstanding_);
  // With the map empty, a reply that still comes finds no entry and does not answer the call
  // twice.
  outstanding_.clear();
  for (auto& [call, fn] : waiting) environment_->ui().post([fn = std::move(fn)] { fn(kGone, {}); });
}

void View::setVisible(bool visible) {
  if (visible == visible_ || !usable()) return;
  visible_ = visible;
  if (!visible) {
    ComPtr<View> self = ComPtr<View>::share(this);
    command("Page.addScriptToEvaluateOnNewDocument", "{\"source\":" + jsonQuote(hiddenPageScript()) + "}",
            [self](const JsonValue* added, const std::string&) {
              if (added) self->hiddenScript_ = added->stringAt("identifier");
            });
    // New-document scripts do not reach the page already loaded, so the same script is also run in
    // it now.
    command("Runtime.evaluate", "{\"expression\":" + jsonQuote(hiddenPageScript()) + "}");
  } else if (!hiddenScript_.empty()) {
    // From the next document on; the current one stays as it was.
    command("Page.removeScriptToEvaluateOnNewDocument", "{\"identifier\":" + jsonQuote(hiddenScript_) + "}");
    hiddenScript_.clear();
  }
}

HRESULT View::get_Settings(ICoreWebView2Settings** settings) {
  if (!settings) return E_POINTER;
  *settings = settings_.get();
  settings_->AddRef();
  return S_OK;
}

HRESULT View::get_Source(LPWSTR* uri) {
  if (!uri) return E_POINTER;
  *uri = coTaskString(widen(source_));
  return S_OK;
}

HRESULT View::Navigate(LPCWSTR uri) {
  if (!uri) return E_INVALIDARG;
  if (!usable()) return kGone;
  std::string url = narrow(uri);
  // Kept for Reload(), which falls back on it while source_ is still about:blank.
  lastRequested_ = url;
  ComPtr<View> self = ComPtr<View>::share(this);
  withTarget([self, url](bool ok) {
    if (ok) self->command("Page.navigate", "{\"url\":" + jsonQuote(url) + "}");
  });
  return S_OK;
}

HRESULT View::Reload() {
  if (!usable()) return kGone;
  ComPtr<View> self = ComPtr<View>::share(this);
  if (targetGone_ || crashed_) {
    // A new target, or a new renderer for the crashed one, at the last address.
    std::string url = source_ == "about:blank" ? lastRequested_ : source_;
    // url is settled before this call because open() sets source_ back to about:blank while it
    // makes the new target. A crashed page whose target remains skips that and navigates in its
    // present session.
    withTarget([self, url](bool ok) {
      if (ok && !url.empty()) self->command("Page.navigate", "{\"url\":" + jsonQuote(url) + "}");
    });
    return S_OK;
  }
  command("Page.reload", "{}");
  return S_OK;
}

HRESULT View::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (!javaScript) return E_INVALIDARG;
  if (!usable()) return kGone;
  std::string script = narrow(javaScript);
  // Kept before the target is looked at, so that readyTarget() installs it in later targets too.
  documentScripts_.push_back(script);
  auto waiting = ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler);
  if (targetGone_) {
    // Added with the rest when the target is made again.
    if (waiting) environment_->ui().post([waiting] { waiting->Invoke(S_OK, L""); });
    return S_OK;
  }
  command("Page.addScriptToEvaluateOnNewDocument", "{\"source\":" + jsonQuote(script) + "}",
          [waiting](const JsonValue* added, const std::string&) {
            if (!waiting) return;
            std::wstring id = added ? widen(added->stringAt("identifier")) : std::wstring();
            waiting->Invoke(added ? S_OK : E_FAIL, added ? id.c_str() : nullptr);
          });
  return S_OK;
}

// An accepted call is answered at most once: by its reply or by failOutstanding(), whichever takes
// the entry out of outstanding_ first. A script that throws still gives S_OK, with null as its
// JSON.
HRESULT View::ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  if (!javaScript) return E_INVALIDARG;
  if (!usable()) return kGone;
  auto waiting = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler);
  ComPtr<View> self = ComPtr<View>::share(this);
  auto answer = [waiting](HRESULT error, const std::string& json) {
    if (!waiting) return;
    std::wstring text = widen(json);
    waiting->Invoke(error, SUCCEEDED(error) ? text.c_str() : nullptr);
  };
  if (targetGone_ || crashed_) {
    environment_->ui().post([answer] { answer(kGone, {}); });
    return S_OK;
  }
  unsigned call = ++nextCall_;
  outstanding_[call] = answer;
  command("Runtime.evaluate",
          "{\"expression\":" + jsonQuote(narrow(javaScript)) + ",\"returnByValue\":true,\"awaitPromise\":false}",
          [self, call](const JsonValue* reply, const std::string&) {
            auto found = self->outstanding_.find(call);
            if (found == self->outstanding_.end()) return;  // answered as failed already
            auto fn = std::move(found->second);
            // Erased before fn runs, as the handler may call ExecuteScript() and change the map.
            self->outstanding_.erase(found);
            fn(S_OK, resultJson(reply));
          });
  return S_OK;
}

// Unlike in ExecuteScript(), a missing target is refused by the return value and the handler is
// not called. Null or empty parameters go out as {}, and a protocol error reaches the handler as
// E_FAIL with a JSON object holding its message.
HRESULT View::CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson,
                                         ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) {
  if (!methodName) return E_INVALIDARG;
  if (!usable() || targetGone_) return kGone;
  auto waiting = ComPtr<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>::share(handler);
  command(narrow(methodName), parametersAsJson && *parametersAsJson ? narrow(parametersAsJson) : "{}",
          [waiting](const JsonValue* result, const std::string& error) {
            if (!waiting) return;
            std::wstring text = widen(result ? result->dump() : "{\"message\":" + jsonQuote(error) + "}");
            waiting->Invoke(result ? S_OK : E_FAIL, text.c_str());
          });
  return S_OK;
}

}  // namespace standin
