#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "command_line.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

// Paths may be longer than MAX_PATH (260) where long paths are on; the
// buffer grows until the name fits, up to the longest path there is.
constexpr DWORD kFirstPathBuffer = MAX_PATH;
constexpr DWORD kLongestPath = 32768;

// This process's environment with name=value set, in the sorted form that
// CreateProcessW asks of a block it is given.
std::vector<wchar_t> environmentWith(const std::wstring& name, const std::wstring& value) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) entries.emplace_back(p);
    FreeEnvironmentStringsW(block);
  }
  auto nameOf = [](const std::wstring& entry) {
    // The hidden per-drive entries ("=C:=C:\...") start with "=".
    std::size_t eq = entry.find(L'=', 1);
    return entry.substr(0, eq);
  };
  auto sameName = [](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
  };
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const std::wstring& e) { return sameName(nameOf(e), name); }),
                entries.end());
  entries.push_back(name + L"=" + value);
  std::stable_sort(entries.begin(), entries.end(), [&](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(nameOf(a).c_str(), -1, nameOf(b).c_str(), -1, TRUE) == CSTR_LESS_THAN;
  });
  std::vector<wchar_t> out;
  for (const std::wstring& e : entries) {
    out.insert(out.end(), e.begin(), e.end());
    out.push_back(L'\0');
  }
  out.push_back(L'\0');
  return out;
}

std::wstring folderOf(const std::wstring& path) {
  std::size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? L"" : path.substr(0, sep);
}

}  // namespace

std::string executablePath() {
  for (DWORD size = kFirstPathBuffer; size <= kLongestPath; size *= 2) {
    std::wstring buf(size, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), size);
    if (n == 0) return {};
    // A name that did not fit is cut to size - 1 characters.
    if (n < size) return toUtf8(std::wstring_view(buf.data(), n));
  }
  return {};
}

bool startDetached(const std::string& path, const std::string& name, const std::string& value) {
  std::wstring program = toWide(path);
  std::wstring line = commandLine({program});
  std::vector<wchar_t> environment;
  if (!name.empty()) environment = environmentWith(toWide(name), toWide(value));
  // The child works in its own folder: a working folder holds its folder
  // open, and the one it was started from (a download) should stay free to
  // be deleted.
  std::wstring folder = folderOf(program);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags,
                      environment.empty() ? nullptr : environment.data(), folder.empty() ? nullptr : folder.c_str(),
                      &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

void endProcess(int code) {
  std::fflush(nullptr);
  // At once, as _exit on Linux: no other thread is waited for and no
  // library's detach code runs, which could wait for a lock another thread
  // held as it was stopped.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  ExitProcess(static_cast<UINT>(code));
}

std::optional<std::string> takeEnvironment(const std::string& name) {
  std::wstring wide = toWide(name);
  DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(wide.c_str(), value.data(), n);
  value.resize(n);
  SetEnvironmentVariableW(wide.c_str(), nullptr);
  // The C runtime keeps a copy of its own, read by getenv.
  _wputenv_s(wide.c_str(), L"");
  return toUtf8(value);
}

}  // namespace selvary::desktop
