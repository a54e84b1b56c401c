// The browser's events turned into the runtime's: navigation starting (which
// may cancel it) and completed, web messages, process failures.
#include "objects.h"
#include "page_shim.h"

namespace standin {


namespace {

// The page a failed load shows instead; the runtime reports such a load as failed.
constexpr const char* kErrorPage = "chrome-error://";
// A refused navigation ends as a cancelled one; Chromium then keeps the
// current document and shows no error page.
constexpr const char* kRefusedReason = "Aborted";

}  // namespace

void View::onEvent(const std::string& method, const JsonValue& params, const std::string& sessionId) {
  if (closed_) return;
  ComPtr<View> self = ComPtr<View>::share(this);  // a handler may let the view go
  if (sessionId.empty()) {
    // The browser's own events: the target going, or its renderer.
    bool ours = (!targetId_.empty() && params.stringAt("targetId") == targetId_) ||
                (!sessionId_.empty() && params.stringAt("sessionId") == sessionId_);
    if (!ours) return;
    if (method == "Target.targetDestroyed" || method == "Target.detachedFromTarget") onTargetGone();
    else if (method == "Target.targetCrashed") failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
    return;
  }
  if (sessionId != sessionId_) return;

  if (method == "Fetch.requestPaused") {
    onRequestPaused(params);
  } else if (method == "Page.frameNavigated") {
    const JsonValue* frame = params.find("frame");
    if (frame && !frame->find("parentId")) {
      mainFrameId_ = frame->stringAt("id");
      std::string unreachable = frame->stringAt("unreachableUrl");
      source_ = unreachable.empty() ? frame->stringAt("url") + frame->stringAt("urlFragment") : unreachable;
      crashed_ = false;
      error_ = !unreachable.empty() || frame->stringAt("url").rfind(kErrorPage, 0) == 0;
    }
  } else if (method == "Page.loadEventFired") {
    completeNavigation(!error_, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, currentNavigation_);
  } else if (method == "Runtime.executionContextCreated") {
    const JsonValue* context = params.find("context");
    const JsonValue* aux = context ? context->find("auxData") : nullptr;
    const JsonValue* isDefault = aux ? aux->find("isDefault") : nullptr;
    if (aux && isDefault && isDefault->boolean()) {
      contextFrames_[static_cast<long long>(context->find("id")->number())] = aux->stringAt("frameId");
    }
  } else if (method == "Runtime.executionContextDestroyed") {
    if (const JsonValue* id = params.find("executionContextId")) contextFrames_.erase(static_cast<long long>(id->number()));
  } else if (method == "Runtime.executionContextsCleared") {
    contextFrames_.clear();
  } else if (method == "Runtime.bindingCalled") {
    if (params.stringAt("name") != kPostBinding) return;
    const JsonValue* id = params.find("executionContextId");
    auto frame = id ? contextFrames_.find(static_cast<long long>(id->number())) : contextFrames_.end();
    // The runtime hands the view only the top document's messages.
    if (frame == contextFrames_.end() || frame->second != mainFrameId_) return;
    auto args = ComPtr<WebMessageArgs>(new WebMessageArgs(source_, params.stringAt("payload")));
    webMessageReceived_.raise(static_cast<ICoreWebView2*>(this), args.get());
  } else if (method == "Inspector.targetCrashed") {
    failOutstanding();
    failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  } else if (method == "Inspector.detached") {
    onTargetGone();
  }
}

void View::onRequestPaused(const JsonValue& params) {
  std::string request = params.stringAt("requestId");
  const JsonValue* r = params.find("request");
  std::string url = r ? r->stringAt("url") : std::string();
  bool top = params.stringAt("frameId") == mainFrameId_;
  bool redirected = params.find("redirectedRequestId") != nullptr;
  // A redirect continues its navigation; anything else is a new one.
  UINT64 id = redirected && lastNavigation_ ? lastNavigation_ : ++lastNavigation_;
  auto args = ComPtr<NavigationStartingArgs>(new NavigationStartingArgs(url, redirected, id));
  (top ? navigationStarting_ : frameNavigationStarting_).raise(static_cast<ICoreWebView2*>(this), args.get());
  if (closed_) return;
  if (!args->cancelled()) {
    if (top) currentNavigation_ = id;
    command("Fetch.continueRequest", "{\"requestId\":" + jsonQuote(request) + "}");
    return;
  }
  ComPtr<View> self = ComPtr<View>::share(this);
  command("Fetch.failRequest",
          "{\"requestId\":" + jsonQuote(request) + ",\"errorReason\":" + jsonQuote(kRefusedReason) + "}",
          [self, top, id](const JsonValue*, const std::string&) {
            // Even a cancelled navigation completes, as a failure.
            if (top) self->completeNavigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, id);
          });
}

void View::completeNavigation(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id) {
  if (closed_) return;
  auto args = ComPtr<NavigationCompletedArgs>(new NavigationCompletedArgs(success, status, id));
  navigationCompleted_.raise(static_cast<ICoreWebView2*>(this), args.get());
}

void View::onTargetGone() {
  if (targetGone_ || opening_) return;
  targetGone_ = true;
  sessionId_.clear();
  contextFrames_.clear();
  failOutstanding();
  failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
}

void View::failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  if (closed_) return;
  if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
    // The crash and the target's end may both be told: one failure.
    if (crashed_) return;
    crashed_ = true;
  }
  auto args = ComPtr<ProcessFailedArgs>(new ProcessFailedArgs(kind));
  processFailed_.raise(static_cast<ICoreWebView2*>(this), args.get());
}

void View::onBrowserGone() {
  if (browserGone_ || closed_) return;
  browserGone_ = true;
  failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
}

}  // namespace standin
