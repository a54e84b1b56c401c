#include "command_line.h"

namespace selvary::desktop {

// Backslashes are literal except before a quote: there 2n of them and a
// quote read as n backslashes and the end or start of quoting, 2n+1 as n and
// a literal quote. So each run of backslashes before a quote (or before the
// closing quote) is doubled, and a quote gets one more.
std::wstring quoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::wstring commandLine(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const std::wstring& a : arguments) {
    if (!line.empty()) line.push_back(L' ');
    line += quoteArgument(a);
  }
  return line;
}

}  // namespace selvary::desktop
