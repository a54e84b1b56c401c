// UTF-8 and the UTF-16 texts of the Windows and WebView2 calls.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace selvary::webview2 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// A string the runtime handed over (CoTaskMemAlloc'd) as UTF-8; frees it.
std::string takeString(LPWSTR owned);

// A copy of `text` the caller of a get_ method may free with CoTaskMemFree.
LPWSTR coTaskString(std::wstring_view text);

}  // namespace selvary::webview2
