// The web view itself and its settings. Slot order checked against
// wailsapp/go-webview2 (pkg/edge/ICoreWebView2.go, ICoreWebView2Settings.go)
// and kant2002/WinFormsComInterop (facades/Microsoft.Web.WebView2.Core/Raw/
// ICoreWebView2.cs, ICoreWebView2Settings.cs), which also gives the IIDs. The
// reference pages list members alphabetically; this is the vtable's order.
// Slots this program does not call are declared with plain pointer types
// (IUnknown* for handler and stream interfaces it never makes) so that the
// order holds.
#pragma once

#include "platform/windows/webview2/handlers.h"

namespace selvary::webview2 {

// Getter and setter alternate from slot 3, so each property takes two places: get_IsScriptEnabled
// is 3, put_IsScriptEnabled 4, and the last setter 20. BOOL is a 32-bit int, and replacing it with
// the one-byte C++ bool would change what the getters write through their pointers.
struct ICoreWebView2Settings : IUnknown {
  static constexpr IID iid{0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) = 0;
  // Governs messages in both directions, the host's PostWebMessage calls as well as the page's own
  // posts. A change takes effect with the next navigation, so it belongs before the first
  // Navigate.
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) = 0;
  // Decides whether page script can reach objects registered through AddHostObjectToScript.
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) = 0;
};

// Methods run from slot 3 (get_Settings) to slot 60 (remove_WindowCloseRequested), after the three
// of IUnknown. Each event takes two neighbouring slots, add then remove: add_NavigationStarting is
// 7 and remove_NavigationStarting 8. A handler type may be loosened to IUnknown* without moving
// anything, since every interface pointer has the same size, but a method may not be dropped or
// reordered.
struct ICoreWebView2 : IUnknown {
  static constexpr IID iid{0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
  using Token = EventRegistrationToken;
  // Returns a counted reference to the live settings object, so changes made through it apply to
  // this view.
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
  // The string is allocated by the callee with the COM task allocator; the caller frees it with
  // CoTaskMemFree. The same holds for get_DocumentTitle.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  // Returns once the navigation has been started, so S_OK says nothing about whether the page
  // loaded; that result comes through NavigationCompleted.
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) = 0;
  // The token written here is what remove_NavigationStarting needs later, so it must be kept if
  // the handler is ever to be taken off. A handler made by callback() starts with one reference
  // owned by its ComPtr, and get() passes it without giving that reference away.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* eventHandler,
                                                           Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(Token token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(Token token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(Token token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(Token token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                                                            Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(Token token) = 0;
  // Shares its handler interface with add_NavigationStarting but reports child frames, so one
  // handler type can serve both registrations.
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(Token token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(Token token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(Token token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(Token token) = 0;
  // Registered on the view but concerned with the browser's processes: after a failure the view
  // may no longer be usable.
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* eventHandler,
                                                      Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(Token token) = 0;
  // Applies to documents created after the registration, not to the one already loaded. It
  // completes asynchronously, so a navigation that depends on the script should wait for the
  // handler, which also receives the id that RemoveScriptToExecuteOnDocumentCreated takes.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
  // The handler gets the result as JSON text: the script 1+1 yields 2, while a script ending in
  // the string 'a' yields "a" with its quotes. Code that wants the bare string has to decode it.
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript,
                                                  ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(int imageFormat, IUnknown* imageStream, IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  // The text must be valid JSON and reaches the page as a parsed value: {"n":1} arrives as an
  // object with n equal to 1. PostWebMessageAsString would deliver the same characters as a plain
  // string.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                           Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(Token token) = 0;
  // Parameters are a JSON object in text form, {} when the method takes none; the handler receives
  // the reply as JSON too.
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR methodName, LPCWSTR parametersAsJson, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR eventName, IUnknown** receiver) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(IUnknown* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(Token token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(IUnknown* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(Token token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
  // The published signature has a VARIANT* here; void* has the same size, so the call's layout is
  // unchanged.
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, void* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(Token token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* containsFullScreenElement) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(IUnknown* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(Token token) = 0;
  // WebResourceRequested is raised for requests that match a filter, so adding a handler without a
  // filter brings no events.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int resourceContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri, int resourceContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(IUnknown* eventHandler, Token* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(Token token) = 0;
};

}  // namespace selvary::webview2
