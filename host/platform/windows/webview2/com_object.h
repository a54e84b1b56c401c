// The IUnknown part of an object of one COM interface: it answers for
// IUnknown and for that interface, and deletes itself with its last
// reference, from whichever thread lets it go.
#pragma once

#include <unknwn.h>
#include <windows.h>

#include <atomic>

namespace selvary::webview2 {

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
  // After the interface's own slots in the table: the layout COM sees stays.
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace selvary::webview2
