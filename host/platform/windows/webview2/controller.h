// The controller: the view's place in its parent window, its visibility and
// its end (Close). Slot order checked against wailsapp/go-webview2
// (pkg/edge/ICoreWebView2Controller.go) and kant2002/WinFormsComInterop
// (facades/Microsoft.Web.WebView2.Core/Raw/ICoreWebView2Controller.cs), which
// also gives the IID. Slots this program does not call are declared with plain
// pointer types so that the order holds.
#pragma once

#include "platform/windows/webview2/types.h"

namespace selvary::webview2 {

// Calls go through the vtable by position, so each method's place is part of the binary contract.
// IUnknown fills slots 0 to 2, get_IsVisible is slot 3 and get_CoreWebView2 is slot 25; removing
// or moving one line would send every later call to the wrong function.
struct ICoreWebView2Controller : IUnknown {
  // Static, so it takes no vtable slot; ComPtr::as reads it to ask an object for this interface.
  static constexpr IID iid{0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  // The rectangle is in the parent window's client coordinates, so it has to be set again when the
  // parent is resized.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;
  // The enum argument is declared as int, which has the same width in the ABI.
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(int reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(IUnknown* eventHandler,
                                                              EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) = 0;
  // For moves of the parent window that leave the bounds as they were: popups the view places on
  // screen depend on it.
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  // Ends the view even while references to it are still held; later calls on the controller or its
  // web view fail.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // Hands back a counted reference, which ComPtr::put can receive and later release.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;
};

}  // namespace selvary::webview2
