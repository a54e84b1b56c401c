#include "platform/message.h"

#include <windows.h>

#include "wide.h"

namespace selvary::desktop {

constexpr const wchar_t* kCaption = L"Venrald Selvary";

// MessageBoxW runs its own modal loop on the calling thread, so any thread
// may show it; the UI thread's loop goes on meanwhile.
void message(const std::string& text) {
  MessageBoxW(nullptr, toWide(text).c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace selvary::desktop
