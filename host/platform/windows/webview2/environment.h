// The WebView2 environment (one browser process and its user data folder) and
// the options handed to the runtime when it is made. Slot order checked
// against wailsapp/go-webview2 (pkg/edge/ICoreWebView2Environment.go) and
// kant2002/WinFormsComInterop (facades/Microsoft.Web.WebView2.Core/Raw/
// ICoreWebView2Environment.cs, ICoreWebView2EnvironmentOptions.cs); IIDs from
// the latter and the reference. Slots this program does not call are declared
// with plain pointer types so that the order holds.
#pragma once

#include "platform/windows/webview2/handlers.h"

namespace selvary::webview2 {

struct ICoreWebView2Environment : IUnknown {
  static constexpr IID iid{0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IUnknown* content, int statusCode,
                                                              LPCWSTR reasonPhrase, LPCWSTR headers,
                                                              IUnknown** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown* eventHandler,
                                                                   EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;
};

// Implemented by the program; the runtime reads it while it starts.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  static constexpr IID iid{0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

}  // namespace selvary::webview2
