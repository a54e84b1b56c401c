/*
 * Builds the options object the runtime queries while an environment is created. The browser
 * arguments come from the caller, the target version starts from a constant, the language starts
 * empty and single sign-on starts off. String properties pass through two helpers, which translate
 * between std::wstring members and COM strings.
 */
#include "platform/windows/webview2/environment_options.h"

#include "platform/windows/webview2/com_object.h"
#include "platform/windows/webview2/loader.h"
#include "platform/windows/webview2/wide.h"

namespace selvary::webview2 {

namespace {

// Empty text becomes a null string with S_OK, so null counts as E_OUTOFMEMORY when there was text
// to copy.
HRESULT give(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = text.empty() ? nullptr : coTaskString(text);
  return text.empty() || *out ? S_OK : E_OUTOFMEMORY;
}

// Null clears the member, because assigning a null pointer to a std::wstring is undefined; the
// matching getter then returns null.
HRESULT keep(std::wstring& into, LPCWSTR value) {
  into = value ? value : L"";
  return S_OK;
}

class Options final : public ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  explicit Options(std::wstring arguments) : arguments_(std::move(arguments)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return give(arguments_, value); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return keep(arguments_, value); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return give(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return keep(language_, value); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return give(targetVersion_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return keep(targetVersion_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = singleSignOn_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    singleSignOn_ = allow;
    return S_OK;
  }

 private:
  std::wstring arguments_;
  std::wstring language_;
  std::wstring targetVersion_ = kTargetBrowserVersion;
  BOOL singleSignOn_ = FALSE;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> environmentOptions(const std::wstring& browserArguments) {
  // The new object already counts one reference, which the ComPtr adopts; ComPtr::share would add
  // a second and leak it.
  return ComPtr<ICoreWebView2EnvironmentOptions>(new Options(browserArguments));
}

}  // namespace selvary::webview2
