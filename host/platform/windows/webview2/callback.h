// A COM callback object around a function: the completion and event handlers
// WebView2 calls. It answers for IUnknown and for its own interface, and lives
// as long as anyone holds a reference.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "platform/windows/webview2/com_ptr.h"

namespace selvary::webview2 {

namespace detail {

template <typename Method>
struct InvokeOf;
template <typename C, typename... Args>
struct InvokeOf<HRESULT (STDMETHODCALLTYPE C::*)(Args...)> {
  using Function = std::function<HRESULT(Args...)>;

  template <typename Interface>
  class Object final : public Interface {
   public:
    explicit Object(Function fn) : fn_(std::move(fn)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      if (!out) return E_POINTER;
      if (riid == IID_IUnknown || riid == Interface::iid) {
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
      }
      *out = nullptr;
      return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
      ULONG left = --refs_;
      if (left == 0) delete this;
      return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return fn_ ? fn_(args...) : S_OK; }

   private:
    Function fn_;
    std::atomic<ULONG> refs_{1};
  };
};

}  // namespace detail

// callback<ICoreWebView2ExecuteScriptCompletedHandler>([](HRESULT, LPCWSTR) { ... })
template <typename Interface, typename Fn>
ComPtr<Interface> callback(Fn&& fn) {
  using Traits = detail::InvokeOf<decltype(&Interface::Invoke)>;
  using Object = typename Traits::template Object<Interface>;
  return ComPtr<Interface>(new Object(typename Traits::Function(std::forward<Fn>(fn))));
}

}  // namespace selvary::webview2
