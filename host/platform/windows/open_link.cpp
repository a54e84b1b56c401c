#include "platform/open_link.h"

#include <windows.h>

#include <string_view>

#include "command_line.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

constexpr const wchar_t* kRundll = L"\\rundll32.exe";
constexpr const wchar_t* kHandler = L"url.dll,FileProtocolHandler";

bool isWebAddress(std::string_view link) { return link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0; }

}  // namespace

void openLink(const std::string& link) {
  // Only web addresses: anything else (a file, another scheme) would be
  // opened by whatever handles it, a program among them.
  if (!isWebAddress(link)) return;
  wchar_t system[MAX_PATH];
  UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  // From the system folder by its full path: a search would try the working
  // folder first.
  std::wstring rundll = std::wstring(system, n) + kRundll;
  std::wstring line = commandLine({rundll, kHandler, toWide(link)});
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(rundll.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, system,
                      &startup, &info)) {
    return;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

}  // namespace selvary::desktop
