// The stand-in's event arguments and settings objects.
#pragma once

#include <string>

#include "com_object.h"
#include "platform/windows/webview2/core_webview.h"
#include "platform/windows/webview2/event_args.h"

namespace standin {

using namespace selvary::webview2;

// Carries a handler's verdict back out: put_Cancel sets the flag on this object, so the same
// instance must be kept until the handlers have run and cancelled() has been read.
class NavigationStartingArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationStartingArgs(std::string uri, bool redirected, UINT64 id)
      : uri_(std::move(uri)), redirected_(redirected), id_(id) {}
  bool cancelled() const { return cancel_; }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown** headers) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;

 private:
  std::string uri_;
  bool redirected_;
  UINT64 id_;
  // Navigation goes ahead unless a handler objects. Being a bool, it folds any nonzero BOOL to
  // true, so put_Cancel(5) reads back as 1; with several handlers the last write wins.
  bool cancel_ = false;
};

// Read-only outcome of a navigation. Success and error status are stored independently and not
// checked against each other, so the caller must pass a matching pair.
class NavigationCompletedArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id)
      : success_(success), status_(status), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;

 private:
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  // WebView2 hosts pair a completed event with its starting event by this id, so both objects need
  // the same value for one navigation.
  UINT64 id_;
};

// Holds the message once, as JSON text; the plain string form is parsed out of it on each request.
class WebMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // The JSON is not validated here. Malformed text is still returned as it stands by
  // get_WebMessageAsJson and is only refused by TryGetWebMessageAsString.
  WebMessageArgs(std::string source, std::string json) : source_(std::move(source)), json_(std::move(json)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override;
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override;
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override;

 private:
  std::string source_;
  std::string json_;
};

class ProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override;

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// Settings are kept, not applied: the browser is the test's.
class Settings final : public ComObject<ICoreWebView2Settings> {
 public:
// One use makes a getter, a setter and a public field that starts as TRUE: IsScriptEnabled gives
// get_IsScriptEnabled, put_IsScriptEnabled and IsScriptEnabled_. The field is a BOOL, so a value
// such as 5 reads back unchanged.
#define STANDIN_SETTING(Name)                                                  \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override {                 \
    if (!value) return E_POINTER;                                              \
    *value = Name##_;                                                          \
    return S_OK;                                                               \
  }                                                                            \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {                  \
    Name##_ = value;                                                           \
    return S_OK;                                                               \
  }                                                                            \
  BOOL Name##_ = TRUE;
  // The names must match the interface's own methods, because the generated functions are marked
  // override and a misspelt one does not compile.
  STANDIN_SETTING(IsScriptEnabled)
  STANDIN_SETTING(IsWebMessageEnabled)
  STANDIN_SETTING(AreDefaultScriptDialogsEnabled)
  STANDIN_SETTING(IsStatusBarEnabled)
  STANDIN_SETTING(AreDevToolsEnabled)
  STANDIN_SETTING(AreDefaultContextMenusEnabled)
  STANDIN_SETTING(AreHostObjectsAllowed)
  STANDIN_SETTING(IsZoomControlEnabled)
  STANDIN_SETTING(IsBuiltInErrorPageEnabled)
#undef STANDIN_SETTING
};

}  // namespace standin
