// The application ID, the same everywhere: session bus name, desktop entry
// file name and icon name in the hicolor theme.
#pragma once

namespace selvary {

inline constexpr const char* kAppId = "org.venrald.Selvary";

}  // namespace selvary
