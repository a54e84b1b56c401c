// Reading back what the program put in the registry, type and all.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace selvary::test {

struct RegistryValue {
  DWORD type = 0;
  std::wstring data;  // up to, not including, the terminating zero
};

inline std::optional<RegistryValue> readUserValue(const wchar_t* key, const wchar_t* name) {
  HKEY opened;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return std::nullopt;
  wchar_t buf[4096];
  DWORD type = 0, size = sizeof buf - sizeof(wchar_t);
  LSTATUS status = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS) return std::nullopt;
  std::wstring data(buf, size / sizeof(wchar_t));
  if (!data.empty() && data.back() == L'\0') data.pop_back();
  return RegistryValue{type, data};
}

}  // namespace selvary::test
