/*
 * Answers property reads on four kinds of event argument objects from values set when each object
 * was built. Apart from the request headers, the getters go through two helpers that reject a null
 * out pointer with E_POINTER. The one value a handler can change is the cancel flag, which whoever
 * holds the object reads back through cancelled().
 */
#include "args.h"

#include "json_value.h"
#include "platform/windows/webview2/wide.h"

namespace standin {

namespace {

HRESULT giveText(const std::string& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = coTaskString(widen(text));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Callers holding a bool name BOOL explicitly: T would otherwise deduce as bool from the value and
// BOOL from the pointer, which does not compile.
template <typename T>
HRESULT give(T value, T* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

HRESULT NavigationStartingArgs::get_Uri(LPWSTR* uri) { return giveText(uri_, uri); }
HRESULT NavigationStartingArgs::get_IsUserInitiated(BOOL* value) { return give<BOOL>(FALSE, value); }
HRESULT NavigationStartingArgs::get_IsRedirected(BOOL* value) { return give<BOOL>(redirected_, value); }
HRESULT NavigationStartingArgs::get_RequestHeaders(IUnknown** headers) {
  if (headers) *headers = nullptr;
  return E_NOTIMPL;
}
HRESULT NavigationStartingArgs::get_Cancel(BOOL* cancel) { return give<BOOL>(cancel_, cancel); }
HRESULT NavigationStartingArgs::put_Cancel(BOOL cancel) {
  cancel_ = cancel;
  return S_OK;
}
HRESULT NavigationStartingArgs::get_NavigationId(UINT64* id) { return give(id_, id); }

HRESULT NavigationCompletedArgs::get_IsSuccess(BOOL* value) { return give<BOOL>(success_, value); }
HRESULT NavigationCompletedArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) {
  return give(status_, status);
}
HRESULT NavigationCompletedArgs::get_NavigationId(UINT64* id) { return give(id_, id); }

HRESULT WebMessageArgs::get_Source(LPWSTR* source) { return giveText(source_, source); }
HRESULT WebMessageArgs::get_WebMessageAsJson(LPWSTR* json) { return giveText(json_, json); }
HRESULT WebMessageArgs::TryGetWebMessageAsString(LPWSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  auto value = JsonValue::parse(json_);
  // Only a JSON string passes: "hi" in its quotes yields hi, while 42 or unparsable text gives
  // E_INVALIDARG and leaves the output null.
  if (!value || !value->isString()) return E_INVALIDARG;
  return giveText(value->text(), text);
}

HRESULT ProcessFailedArgs::get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) {
  return give(kind_, kind);
}

}  // namespace standin
