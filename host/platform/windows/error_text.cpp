/*
 * Looks up the system's message for a code, trims its end and falls back to the bare number.
 */
#include "error_text.h"

#include <windows.h>

#include "wide.h"

namespace selvary::desktop {

std::string errorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The system allocates the text and stores its address in `buffer`, hence the cast; inserts like
  // %1 stay unexpanded, as no arguments are passed.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n ? std::wstring(buffer, n) : L"";
  if (buffer) LocalFree(buffer);
  // System messages end in a full stop and a line break.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(code);
  return toUtf8(text);
}

}  // namespace selvary::desktop
