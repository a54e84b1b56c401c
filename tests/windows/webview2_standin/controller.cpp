#include "objects.h"

namespace standin {

namespace {

const HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

}  // namespace

HRESULT Controller::get_IsVisible(BOOL* isVisible) {
  if (!isVisible) return E_POINTER;
  *isVisible = visible_;
  return S_OK;
}

HRESULT Controller::put_IsVisible(BOOL isVisible) {
  if (closed_) return kClosed;
  visible_ = isVisible;
  view_->setVisible(isVisible);
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds) {
  if (!bounds) return E_POINTER;
  *bounds = bounds_;
  return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds) {
  if (closed_) return kClosed;
  bounds_ = bounds;
  return S_OK;
}

HRESULT Controller::get_ParentWindow(HWND* parentWindow) {
  if (!parentWindow) return E_POINTER;
  *parentWindow = parent;
  return S_OK;
}

HRESULT Controller::put_ParentWindow(HWND parentWindow) {
  if (closed_) return kClosed;
  parent = parentWindow;
  return S_OK;
}

HRESULT Controller::Close() {
  if (closed_) return S_OK;
  closed_ = true;
  view_->close();
  return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** coreWebView2) {
  if (!coreWebView2) return E_POINTER;
  *coreWebView2 = view_.get();
  view_->AddRef();
  return S_OK;
}

}  // namespace standin
