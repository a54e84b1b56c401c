/*
 * Writes and deletes the current user's registry values; each call opens its own key handle and
 * closes it again, so calls share no state.
 */
#include "registry.h"

#include <windows.h>

namespace selvary::desktop {

bool setUserStrings(const wchar_t* key, Missing missing,
                    const std::vector<std::pair<const wchar_t*, std::wstring>>& values) {
  HKEY opened = nullptr;
  // RegCreateKeyExW also opens a key that already exists, keeping its values.
  LSTATUS status = missing == Missing::make
                       ? RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr)
                       : RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, &opened);
  if (status != ERROR_SUCCESS) return false;
  bool ok = true;
  for (const auto& [name, data] : values) {
    // The size counts the terminating zero.
    DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    // The call stands left of `&& ok`, so after one failure the later values are still written,
    // while the result stays false.
    ok = RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes) ==
             ERROR_SUCCESS &&
         ok;
  }
  RegCloseKey(opened);
  return ok;
}

bool deleteUserValue(const wchar_t* key, const wchar_t* name) {
  HKEY opened = nullptr;
  // KEY_SET_VALUE covers deleting a value too.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS) return false;
  bool ok = RegDeleteValueW(opened, name) == ERROR_SUCCESS;
  RegCloseKey(opened);
  return ok;
}

}  // namespace selvary::desktop
