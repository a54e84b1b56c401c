#include "platform/windows/webview2/wide.h"

#include <objbase.h>

#include <cstring>

namespace selvary::webview2 {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string takeString(LPWSTR owned) {
  if (!owned) return {};
  std::string out = narrow(owned);
  CoTaskMemFree(owned);
  return out;
}

LPWSTR coTaskString(std::wstring_view text) {
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size() * sizeof(wchar_t));
  out[text.size()] = L'\0';
  return out;
}

}  // namespace selvary::webview2
