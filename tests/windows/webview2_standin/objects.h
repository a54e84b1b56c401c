// The stand-in's environment, controller and web view: the objects the host
// uses, backed by one page target of a real Chromium over the DevTools
// protocol. Everything here runs on the UI thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "args.h"
#include "cdp.h"
#include "com_object.h"
#include "platform/windows/webview2/controller.h"
#include "platform/windows/webview2/core_webview.h"
#include "platform/windows/webview2/environment.h"
#include "ui_queue.h"

namespace standin {

class View;

class Environment final : public ComObject<ICoreWebView2Environment> {
 public:
  Environment(std::shared_ptr<UiQueue> ui, std::shared_ptr<Cdp> cdp);
  Cdp& cdp() { return *cdp_; }
  UiQueue& ui() { return *ui_; }
  void watch(View* view) { views_.push_back(view); }
  void forget(View* view);

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IUnknown*, int, LPCWSTR, LPCWSTR, IUnknown**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) override;
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override { return E_NOTIMPL; }

 private:
  ~Environment() override;
  void onEvent(const std::string& method, const JsonValue& params, const std::string& sessionId);
  void onLost();

  std::shared_ptr<UiQueue> ui_;
  std::shared_ptr<Cdp> cdp_;
  std::vector<View*> views_;
};

class View final : public ComObject<ICoreWebView2> {
 public:
  explicit View(Environment* environment);
  // Makes the page target and readies it; done(ok) later.
  void open(std::function<void(bool)> done);
  // The controller's Close: the target goes and no event is raised again.
  void close();
  void onEvent(const std::string& method, const JsonValue& params, const std::string& sessionId);
  void onBrowserGone();
  // The controller's IsVisible, which decides whether the page counts as shown.
  void setVisible(bool visible);

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   Token* token) override {
    return navigationStarting_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(Token token) override {
    return navigationStarting_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown*, Token*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(Token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown*, Token*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(Token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown*, Token*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(Token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                    Token* token) override {
    return navigationCompleted_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(Token token) override {
    return navigationCompleted_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                        Token* token) override {
    return frameNavigationStarting_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(Token token) override {
    return frameNavigationStarting_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                         Token*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(Token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown*, Token*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(Token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown*, Token*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(Token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              Token* token) override {
    return processFailed_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(Token token) override { return processFailed_.remove(token); }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript,
                                          ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CapturePreview(int, IUnknown*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   Token* token) override {
    return webMessageReceived_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(Token token) override {
    return webMessageReceived_.remove(token);
  }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR methodName, LPCWSTR parametersAsJson,
      ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(IUnknown*, Token*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(Token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(IUnknown*, Token*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(Token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, void*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown*, Token*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(Token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(IUnknown*, Token*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(Token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(IUnknown*, Token*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(Token) override { return E_NOTIMPL; }

 private:
  ~View() override;
  bool usable() const { return !closed_ && !browserGone_; }
  // Commands to this view's page.
  void command(const std::string& method, const std::string& params, Cdp::Reply reply = {});
  // Runs `then` once the page target exists, making a new one when it went.
  void withTarget(std::function<void(bool)> then);
  void readyTarget(std::function<void(bool)> done);
  void onRequestPaused(const JsonValue& params);
  void onTargetGone();
  void failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  // Answers every script call still waiting, as failed: the page went.
  void failOutstanding();
  void completeNavigation(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id);

  ComPtr<Environment> environment_;
  ComPtr<Settings> settings_;
  std::string targetId_;
  std::string sessionId_;
  std::string mainFrameId_;
  std::string source_ = "about:blank";
  std::string lastRequested_;
  std::map<long long, std::string> contextFrames_;  // execution context -> frame
  std::vector<std::string> documentScripts_;       // the host's, for a target made again
  UINT64 lastNavigation_ = 0;
  UINT64 currentNavigation_ = 0;
  bool closed_ = false;
  bool browserGone_ = false;
  bool targetGone_ = true;  // until open() made one
  bool crashed_ = false;
  bool error_ = false;  // the top document is an error page
  bool opening_ = false;
  std::vector<std::function<void(bool)>> waitingForTarget_;
  // Script calls not yet answered, by number.
  std::map<unsigned, std::function<void(HRESULT, const std::string&)>> outstanding_;
  unsigned nextCall_ = 0;
  bool visible_ = true;
  std::string hiddenScript_;  // the identifier of the hidden page's script, while hidden
  HandlerList<ICoreWebView2NavigationStartingEventHandler> navigationStarting_, frameNavigationStarting_;
  HandlerList<ICoreWebView2NavigationCompletedEventHandler> navigationCompleted_;
  HandlerList<ICoreWebView2WebMessageReceivedEventHandler> webMessageReceived_;
  HandlerList<ICoreWebView2ProcessFailedEventHandler> processFailed_;
};

class Controller final : public ComObject<ICoreWebView2Controller> {
 public:
  explicit Controller(ComPtr<View> view) : view_(std::move(view)) {}

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown*, EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE MoveFocus(int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown*, EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown*, EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown*, EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(IUnknown*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) override;

  HWND parent = nullptr;

 private:
  ComPtr<View> view_;
  BOOL visible_ = TRUE;
  RECT bounds_{};
  bool closed_ = false;
};

}  // namespace standin
