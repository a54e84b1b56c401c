// Owns one reference to a COM object.
#pragma once

#include <unknwn.h>

#include <utility>

namespace selvary::webview2 {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a reference the caller already holds.
  explicit ComPtr(T* adopted) : p_(adopted) {}
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Adds a reference of its own to `p`.
  static ComPtr share(T* p) {
    if (p) p->AddRef();
    return ComPtr(p);
  }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // The slot for an out parameter; releases what was held.
  T** put() {
    reset();
    return &p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // The same object as interface U, or nothing.
  template <typename U>
  ComPtr<U> as() const {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(U::iid, reinterpret_cast<void**>(out.put()));
    return out;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace selvary::webview2
