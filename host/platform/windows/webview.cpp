#include "platform/webview.h"

#include <windows.h>
#include <objbase.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>

#include "platform/windows/webview2/callback.h"
#include "platform/windows/webview2/controller.h"
#include "platform/windows/webview2/core_webview.h"
#include "platform/windows/webview2/environment_options.h"
#include "platform/windows/webview2/event_args.h"
#include "platform/windows/webview2/loader.h"
#include "platform/windows/webview2/wide.h"
#include "platform/windows/webview_script.h"
#include "platform/windows/webview_window.h"

namespace selvary::desktop {

using namespace webview2;

namespace {

constexpr const char* kMismatch = "function arguments mismatch";
constexpr const char* kNotAllowed = "not allowed";
constexpr const char* kBlank = "about:blank";
// The runtime starts its browser process and answers through this thread's
// message loop; a runtime that has not answered by then is taken as broken.
constexpr std::chrono::seconds kStartLimit{30};
// Ends the web process as a crash would; there is no call of its own for it.
constexpr const wchar_t* kCrashMethod = L"Page.crash";

// Workaround: the page must keep drawing, and its timers keep their pace,
// in a window that is never shown. The runtime takes a page's visibility from
// its controller's IsVisible alone, not from the parent window (by design, say
// WebView2Feedback #2681 and #4879); a controller that is not visible is not
// rendered, its timers are throttled and its renderer put in efficiency mode
// (#3238). So the controller stays visible inside a hidden window, and these
// arguments switch Chromium's background throttling off should a later
// runtime begin to follow the parent window after all. They can go when the
// runtime offers a supported way to run a hidden page at full speed.
constexpr const wchar_t* kKeepAwakeArguments =
    L"--disable-background-timer-throttling --disable-renderer-backgrounding "
    L"--disable-backgrounding-occluded-windows";

HRESULT ignoreCompletion(HRESULT, LPCWSTR) { return S_OK; }

// Runs this thread's message loop until `done` holds or the limit passes. A
// quit message that comes meanwhile is posted again for the loop that waits
// for it.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  bool quit = false;
  WPARAM quitCode = 0;
  bool reached = false;
  for (;;) {
    MSG msg;
    while (!done() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = msg.wParam;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) {
      reached = true;
      break;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return reached;
}

}  // namespace

struct WebView::Impl {
  // What the runtime's callbacks hold: cleared when the view goes, so a
  // callback that comes later finds nothing.
  struct Link {
    Impl* impl;
  };
  struct Binding {
    size_t arity;
    BoundFunction fn;
  };

  ~Impl() {
    link->impl = nullptr;
    dropEngine();
    window.reset();
  }

  std::shared_ptr<Link> link = std::make_shared<Link>(Link{this});
  WebViewSettings settings;
  std::optional<Runtime> runtime;
  std::unique_ptr<HostWindow> window;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  EventRegistrationToken navigationStarting{}, frameNavigationStarting{}, navigationCompleted{}, message{},
      processFailed{};

  // Everything added to documents, in order, for an engine made again.
  std::vector<std::string> startScripts;
  std::map<std::string, Binding> bindings;
  std::string origin;  // empty: no restriction
  std::string lastUrl;
  std::function<void()> processGone;
  std::function<void()> loaded;
  // Navigations refused here: their completion is no load of the page.
  std::set<UINT64> refused;
  // The browser process ended: the next reload makes the engine again.
  bool browserGone = false;
  bool starting = false;

  bool allowed(const std::string& url) const {
    if (origin.empty() || url == kBlank) return true;
    return originOf(url) == origin;
  }

  // Makes the environment and the controller; done(true) once both exist and
  // the view is set up, done(false) when the runtime fails. Runs on this
  // thread's message loop; done never runs inside this call.
  void startEngine(std::function<void(bool)> done);
  void attach(ICoreWebView2Controller* made);
  void dropEngine();
  void subscribe();
  void onMessage(ICoreWebView2WebMessageReceivedEventArgs* args);
  void reply(const BoundCall& call, const std::string& error, const std::string& resultJson);
  void rebuild();
};

void WebView::Impl::startEngine(std::function<void(bool)> done) {
  starting = true;
  auto finish = [link = link, done](bool ok) {
    if (Impl* impl = link->impl) impl->starting = false;
    if (link->impl) done(ok);
  };
  auto onController = callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [link = link, finish](HRESULT error, ICoreWebView2Controller* made) -> HRESULT {
        Impl* impl = link->impl;
        if (!impl) return S_OK;
        if (FAILED(error) || !made) {
          finish(false);
          return S_OK;
        }
        impl->attach(made);
        finish(static_cast<bool>(impl->view));
        return S_OK;
      });
  auto onEnvironment = callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [link = link, finish, onController](HRESULT error, ICoreWebView2Environment* made) -> HRESULT {
        Impl* impl = link->impl;
        if (!impl) return S_OK;
        if (FAILED(error) || !made) {
          finish(false);
          return S_OK;
        }
        impl->environment = ComPtr<ICoreWebView2Environment>::share(made);
        if (FAILED(made->CreateCoreWebView2Controller(impl->window->handle(), onController.get()))) {
          impl->window->later([finish] { finish(false); });
        }
        return S_OK;
      });
  auto options = environmentOptions(kKeepAwakeArguments);
  HRESULT started = startEnvironment(*runtime, widen(settings.dataDir), options.get(), onEnvironment.get());
  if (FAILED(started)) window->later([finish] { finish(false); });
}

void WebView::Impl::attach(ICoreWebView2Controller* made) {
  ComPtr<ICoreWebView2> core;
  if (FAILED(made->get_CoreWebView2(core.put())) || !core) return;
  controller = ComPtr<ICoreWebView2Controller>::share(made);
  view = core;

  ComPtr<ICoreWebView2Settings> options;
  if (SUCCEEDED(view->get_Settings(options.put())) && options) {
    options->put_IsScriptEnabled(TRUE);
    options->put_IsWebMessageEnabled(TRUE);
    options->put_AreDevToolsEnabled(FALSE);
    options->put_AreDefaultContextMenusEnabled(FALSE);
    options->put_AreHostObjectsAllowed(FALSE);
    options->put_IsStatusBarEnabled(FALSE);
    options->put_IsZoomControlEnabled(FALSE);
  }
  controller->put_Bounds(RECT{0, 0, settings.width, settings.height});
  // See kKeepAwakeArguments: the page counts as shown although its window is not.
  controller->put_IsVisible(TRUE);
  subscribe();
  for (const std::string& script : startScripts) {
    view->AddScriptToExecuteOnDocumentCreated(widen(script).c_str(), nullptr);
  }
}

void WebView::Impl::subscribe() {
  auto starting = [link = link](bool topLevel) {
    return callback<ICoreWebView2NavigationStartingEventHandler>(
        [link, topLevel](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
          Impl* impl = link->impl;
          if (!impl || !args) return S_OK;
          LPWSTR uri = nullptr;
          args->get_Uri(&uri);
          if (impl->allowed(takeString(uri))) return S_OK;
          args->put_Cancel(TRUE);
          UINT64 id = 0;
          if (topLevel && SUCCEEDED(args->get_NavigationId(&id))) impl->refused.insert(id);
          return S_OK;
        });
  };
  view->add_NavigationStarting(starting(true).get(), &navigationStarting);
  view->add_FrameNavigationStarting(starting(false).get(), &frameNavigationStarting);

  view->add_NavigationCompleted(
      callback<ICoreWebView2NavigationCompletedEventHandler>(
          [link = link](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
            Impl* impl = link->impl;
            if (!impl) return S_OK;
            UINT64 id = 0;
            if (args && SUCCEEDED(args->get_NavigationId(&id)) && impl->refused.erase(id)) return S_OK;
            // A copy: the callee may let the view go.
            if (auto fn = impl->loaded) fn();
            return S_OK;
          })
          .get(),
      &navigationCompleted);

  view->add_WebMessageReceived(callback<ICoreWebView2WebMessageReceivedEventHandler>(
                                   [link = link](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                                     if (Impl* impl = link->impl; impl && args) impl->onMessage(args);
                                     return S_OK;
                                   })
                                   .get(),
                               &message);

  view->add_ProcessFailed(
      callback<ICoreWebView2ProcessFailedEventHandler>(
          [link = link](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
            Impl* impl = link->impl;
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            if (!impl || !args || FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
            // A hung page and the processes of frames, GPU or utilities
            // leave the page itself in place.
            if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
              impl->browserGone = true;
            } else if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
              return S_OK;
            }
            if (auto fn = impl->processGone) fn();
            return S_OK;
          })
          .get(),
      &processFailed);
}

void WebView::Impl::onMessage(ICoreWebView2WebMessageReceivedEventArgs* args) {
  LPWSTR source = nullptr, json = nullptr;
  args->get_Source(&source);
  std::string from = takeString(source);
  if (FAILED(args->get_WebMessageAsJson(&json))) return;
  std::optional<BoundCall> call = readBoundCall(takeString(json));
  if (!call) return;
  // Other documents never load (see NavigationStarting); this keeps a stray
  // message from one that slipped through away from the host.
  if (!allowed(from)) {
    reply(*call, kNotAllowed, {});
    return;
  }
  auto found = bindings.find(call->name);
  if (found == bindings.end()) return;
  if (!call->textsOnly || call->args.size() != found->second.arity) {
    reply(*call, kMismatch, {});
    return;
  }
  std::shared_ptr<Link> keep = link;
  BoundFunction fn = found->second.fn;
  std::string result = fn(call->args);
  // The function may have let the view go.
  if (keep->impl) reply(*call, {}, result);
}

void WebView::Impl::reply(const BoundCall& call, const std::string& error, const std::string& resultJson) {
  // The page's promise settles when this runs there, after the function returned.
  if (view) {
    view->ExecuteScript(widen(replyScript(call, error, resultJson)).c_str(),
                        callback<ICoreWebView2ExecuteScriptCompletedHandler>(ignoreCompletion).get());
  }
}

void WebView::Impl::dropEngine() {
  if (view) {
    view->remove_NavigationStarting(navigationStarting);
    view->remove_FrameNavigationStarting(frameNavigationStarting);
    view->remove_NavigationCompleted(navigationCompleted);
    view->remove_WebMessageReceived(message);
    view->remove_ProcessFailed(processFailed);
  }
  if (controller) controller->Close();
  view.reset();
  controller.reset();
  environment.reset();
  refused.clear();
}

void WebView::Impl::rebuild() {
  if (starting) return;
  dropEngine();
  browserGone = false;
  startEngine([link = link](bool ok) {
    Impl* impl = link->impl;
    if (!impl) return;
    if (!ok) {
      impl->browserGone = true;
      return;
    }
    if (!impl->lastUrl.empty()) impl->view->Navigate(widen(impl->lastUrl).c_str());
  });
}

std::unique_ptr<WebView> WebView::create(const WebViewSettings& s) {
  // Making a view runs the message loop, which may ask for another view
  // meanwhile; that one gets nothing rather than a second engine.
  static thread_local bool creating = false;
  if (creating) return nullptr;

  auto impl = std::make_unique<Impl>();
  impl->settings = s;
  impl->runtime = findRuntime();
  if (!impl->runtime) return nullptr;
  // WebView2 lives in a single-threaded apartment on the UI thread. Entered
  // once and never left: the runtime may still hold objects of a view that
  // was let go.
  static thread_local const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(apartment)) return nullptr;
  impl->window = HostWindow::create(s.title, s.width, s.height);
  if (!impl->window) return nullptr;

  enum class Start { Waiting, Ready, Failed };
  auto state = std::make_shared<Start>(Start::Waiting);
  creating = true;
  impl->startEngine([state](bool ok) { *state = ok ? Start::Ready : Start::Failed; });
  bool answered = pumpUntil([&state] { return *state != Start::Waiting; }, kStartLimit);
  creating = false;
  if (!answered || *state != Start::Ready) return nullptr;
  return std::unique_ptr<WebView>(new WebView(std::move(impl)));
}

WebView::WebView(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebView::~WebView() = default;

void WebView::bind(const std::string& name, size_t arity, BoundFunction fn) {
  impl_->bindings[name] = Impl::Binding{arity, std::move(fn)};
  addStartScript(bindingScript(name, kMismatch));
}

void WebView::addStartScript(const std::string& script) {
  impl_->startScripts.push_back(script);
  if (impl_->view) impl_->view->AddScriptToExecuteOnDocumentCreated(widen(script).c_str(), nullptr);
}

void WebView::navigate(const std::string& url) {
  impl_->lastUrl = url;
  if (impl_->view) impl_->view->Navigate(widen(url).c_str());
}

void WebView::eval(const std::string& script) {
  if (!impl_->view) return;
  impl_->view->ExecuteScript(widen(script).c_str(),
                             callback<ICoreWebView2ExecuteScriptCompletedHandler>(ignoreCompletion).get());
}

void WebView::evaluate(const std::string& script, std::function<void(const EvalResult&)> finished) {
  auto done = [link = impl_->link, finished = std::move(finished)](const Evaluation& e) {
    if (link->impl && finished) finished(EvalResult{e.threw, e.json});
  };
  Evaluation notRun;
  notRun.threw = true;
  HRESULT sent = E_FAIL;
  if (impl_->view) {
    sent = impl_->view->ExecuteScript(
        widen(evaluationScript(script)).c_str(),
        callback<ICoreWebView2ExecuteScriptCompletedHandler>([done, notRun](HRESULT error, LPCWSTR json) {
          done(SUCCEEDED(error) && json ? readEvaluation(narrow(json)) : notRun);
          return S_OK;
        }).get());
  }
  if (FAILED(sent)) impl_->window->later([done, notRun] { done(notRun); });
}

void WebView::restrictTo(const std::string& origin) { impl_->origin = originOf(origin); }

void WebView::onProcessGone(std::function<void()> fn) { impl_->processGone = std::move(fn); }

void WebView::onLoaded(std::function<void()> fn) { impl_->loaded = std::move(fn); }

void WebView::reload() {
  if (impl_->browserGone || (!impl_->view && !impl_->starting)) {
    impl_->rebuild();
    return;
  }
  std::string url = uri();
  if (url.empty() || url == kBlank) url = impl_->lastUrl;
  if (!url.empty() && impl_->view) impl_->view->Navigate(widen(url).c_str());
}

void WebView::terminateWebProcess() {
  if (!impl_->view) return;
  HRESULT sent = impl_->view->CallDevToolsProtocolMethod(
      kCrashMethod, L"{}", callback<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>(ignoreCompletion).get());
  if (SUCCEEDED(sent)) return;
  // A runtime that refuses the call: the browser process goes instead.
  UINT32 pid = 0;
  if (FAILED(impl_->view->get_BrowserProcessId(&pid)) || pid == 0) return;
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
    TerminateProcess(process, 1);
    CloseHandle(process);
  }
}

std::string WebView::uri() const {
  if (!impl_->view) return {};
  LPWSTR source = nullptr;
  if (FAILED(impl_->view->get_Source(&source))) return {};
  return takeString(source);
}

}  // namespace selvary::desktop
