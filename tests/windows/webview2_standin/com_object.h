// The stand-in's objects take their IUnknown part from the host's own; here
// the lists of event handlers the host subscribes.
#pragma once

#include <utility>
#include <vector>

#include "platform/windows/webview2/com_object.h"
#include "platform/windows/webview2/com_ptr.h"
#include "platform/windows/webview2/types.h"

namespace standin {

using selvary::webview2::ComObject;
using selvary::webview2::ComPtr;
using selvary::webview2::EventRegistrationToken;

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
