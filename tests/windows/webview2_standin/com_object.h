// The IUnknown part of the stand-in's objects, and the lists of event
// handlers the host subscribes.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "platform/windows/webview2/com_ptr.h"
#include "platform/windows/webview2/types.h"

namespace standin {

using selvary::webview2::ComPtr;
using selvary::webview2::EventRegistrationToken;

// An object of one interface; it deletes itself with its last reference.
template <typename Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == Interface::iid) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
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

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// Handlers of one event, in subscription order.
template <typename Handler>
class HandlerList {
 public:
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_POINTER;
    token->value = ++next_;
    list_.emplace_back(token->value, ComPtr<Handler>::share(handler));
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    for (auto it = list_.begin(); it != list_.end(); ++it) {
      if (it->first == token.value) {
        list_.erase(it);
        return S_OK;
      }
    }
    return E_INVALIDARG;
  }
  void clear() { list_.clear(); }
  // Calls each handler; a handler may add or remove handlers meanwhile.
  template <typename... Args>
  void raise(Args... args) {
    auto copy = list_;
    for (auto& [token, handler] : copy) handler->Invoke(args...);
  }

 private:
  __int64 next_ = 0;
  std::vector<std::pair<__int64, ComPtr<Handler>>> list_;
};

}  // namespace standin
