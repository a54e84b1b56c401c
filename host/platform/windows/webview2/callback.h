// A COM callback object around a function: the completion and event handlers
// WebView2 calls. It answers for IUnknown and for its own interface, and lives
// as long as anyone holds a reference.
#pragma once

#include <functional>
#include <utility>

#include "platform/windows/webview2/com_object.h"
#include "platform/windows/webview2/com_ptr.h"

namespace selvary::webview2 {

namespace detail {

template <typename Method>
struct InvokeOf;
template <typename C, typename... Args>
struct InvokeOf<HRESULT (STDMETHODCALLTYPE C::*)(Args...)> {
  using Function = std::function<HRESULT(Args...)>;

  template <typename Interface>
  class Object final : public ComObject<Interface> {
   public:
    explicit Object(Function fn) : fn_(std::move(fn)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return fn_ ? fn_(args...) : S_OK; }

   private:
    Function fn_;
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
