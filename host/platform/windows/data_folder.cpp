#include "platform/data_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "wide.h"

namespace selvary::desktop {
namespace {

constexpr const wchar_t* kBaseVariable = L"LOCALAPPDATA";
constexpr DWORD kLongestVariable = 32767;

bool isAbsolute(const std::wstring& path) {
  bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  bool unc = path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
  return drive || unc;
}

// The user's local application data as the shell keeps it, where
// LOCALAPPDATA normally points.
std::wstring knownLocalAppData() {
  wchar_t* path = nullptr;
  std::wstring out;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &path) == S_OK) out = path;
  CoTaskMemFree(path);
  return out;
}

// Where the folders of a path start: after "C:\" or "\\server\share\".
std::size_t firstFolder(const std::wstring& path) {
  auto isSep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) {
    std::size_t server = path.find_first_of(L"\\/", 2);
    std::size_t share = server == std::wstring::npos ? server : path.find_first_of(L"\\/", server + 1);
    return share == std::wstring::npos ? path.size() : share + 1;
  }
  if (path.size() >= 3 && path[1] == L':' && isSep(path[2])) return 3;
  return 0;
}

}  // namespace

// An empty or relative LOCALAPPDATA would put the data folder in whatever
// folder the program was started from (System32, for a start at login): the
// shell's own folder stands in, as it would for an unset one.
std::string dataBase() {
  std::wstring value(kLongestVariable, L'\0');
  DWORD n = GetEnvironmentVariableW(kBaseVariable, value.data(), kLongestVariable);
  value.resize(n < kLongestVariable ? n : 0);
  if (!isAbsolute(value)) value = knownLocalAppData();
  return toUtf8(value);
}

// Each missing level is made with the security its parent hands down; the
// user's own application data gives the user, SYSTEM and Administrators.
void makeFolders(const std::string& path) {
  std::wstring wide = toWide(path);
  for (std::size_t i = firstFolder(wide); i <= wide.size(); ++i) {
    if (i < wide.size() && wide[i] != L'\\' && wide[i] != L'/') continue;
    std::wstring level = wide.substr(0, i);
    if (level.empty() || level.back() == L':') continue;
    CreateDirectoryW(level.c_str(), nullptr);
  }
}

}  // namespace selvary::desktop
