// The program's texts and paths are UTF-8; Windows takes UTF-16. Converted
// here, at the edge of each call.
#pragma once

#include <string>
#include <string_view>

namespace selvary::desktop {

// Invalid UTF-8 becomes U+FFFD, as Windows' own conversion does.
std::wstring toWide(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view text);

}  // namespace selvary::desktop
