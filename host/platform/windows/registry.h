// The current user's registry: the few string values the program keeps
// there (the Run value, the desktop's wallpaper style).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace selvary::desktop {

// Opens the key under HKEY_CURRENT_USER with the right to set values (made
// first when missing, with `make`) and sets each REG_SZ value in order.
// False when the key could not be opened or a value not set.
enum class Missing { leave, make };
bool setUserStrings(const wchar_t* key, Missing missing,
                    const std::vector<std::pair<const wchar_t*, std::wstring>>& values);
// Deletes one value of a key under HKEY_CURRENT_USER. False when it was not there or could not go.
bool deleteUserValue(const wchar_t* key, const wchar_t* name);

}  // namespace selvary::desktop
