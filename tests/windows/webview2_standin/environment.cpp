#include <algorithm>

#include "objects.h"
#include "platform/windows/webview2/wide.h"

namespace standin {

namespace {

// Stands for the runtime's version; a folder of this stand-in says the same.
constexpr const wchar_t* kVersion = L"120.0.0.0 stand-in";

}  // namespace

Environment::Environment(std::shared_ptr<UiQueue> ui, std::shared_ptr<Cdp> cdp)
    : ui_(std::move(ui)), cdp_(std::move(cdp)) {
  cdp_->onEvent([this](const std::string& method, const JsonValue& params, const std::string& sessionId) {
    onEvent(method, params, sessionId);
  });
  cdp_->onClosed([this] { onLost(); });
}

Environment::~Environment() {
  cdp_->onEvent({});
  cdp_->onClosed({});
  cdp_.reset();  // ends the connection and its reader
  ui_->close();
}

void Environment::forget(View* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }

void Environment::onEvent(const std::string& method, const JsonValue& params, const std::string& sessionId) {
  auto views = views_;
  ComPtr<Environment> keep = ComPtr<Environment>::share(this);
  for (View* view : views) {
    if (std::find(views_.begin(), views_.end(), view) != views_.end()) view->onEvent(method, params, sessionId);
  }
}

void Environment::onLost() {
  auto views = views_;
  ComPtr<Environment> keep = ComPtr<Environment>::share(this);
  for (View* view : views) {
    if (std::find(views_.begin(), views_.end(), view) != views_.end()) view->onBrowserGone();
  }
}

HRESULT Environment::CreateCoreWebView2Controller(HWND parentWindow,
                                                  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (!handler) return E_POINTER;
  if (!cdp_->alive()) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  auto view = ComPtr<View>(new View(this));
  auto controller = ComPtr<Controller>(new Controller(view));
  controller->parent = parentWindow;
  auto waiting = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
  view->open([controller, waiting](bool ok) {
    if (ok) {
      waiting->Invoke(S_OK, controller.get());
    } else {
      controller->Close();
      waiting->Invoke(E_FAIL, nullptr);
    }
  });
  return S_OK;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* versionInfo) {
  if (!versionInfo) return E_POINTER;
  *versionInfo = coTaskString(kVersion);
  return S_OK;
}

}  // namespace standin
