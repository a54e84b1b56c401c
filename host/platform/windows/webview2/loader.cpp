#include "platform/windows/webview2/loader.h"

#include <array>
#include <cwchar>
#include <vector>

namespace selvary::webview2 {

namespace {

constexpr const wchar_t* kFolderVariable = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
// The stable channel's EdgeUpdate client; its EBWebView value names the
// folder of the installed runtime's current version.
constexpr const wchar_t* kClientStateKey =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* kRuntimeValue = L"EBWebView";
constexpr const wchar_t* kClientDll = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
constexpr const char* kEntryPoint = "CreateWebViewEnvironmentWithOptionsInternal";
// The entry point's runtime kinds.
constexpr int kInstalledRuntime = 0;
constexpr int kFixedRuntime = 1;

// The client DLL's export, as the public descriptions of the SDK's loader
// give it: whether to join a browser already running for the same folder,
// the runtime kind, the user data folder, the options, the handler.
using CreateEnvironment = HRESULT(STDMETHODCALLTYPE*)(BOOL checkRunningInstance, int runtimeKind,
                                                      LPCWSTR userDataFolder, IUnknown* options,
                                                      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

bool fileExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring environmentText(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring out(n, L'\0');
  n = GetEnvironmentVariableW(name, out.data(), n);
  out.resize(n);
  return out;
}

std::wstring programFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      std::wstring p(path.data(), n);
      return p.substr(0, p.find_last_of(L"\\/") + 1);
    }
    path.resize(path.size() * 2);
  }
}

bool isRelative(const std::wstring& path) {
  bool drive = path.size() >= 2 && path[1] == L':';
  bool rooted = !path.empty() && (path[0] == L'\\' || path[0] == L'/');
  return !drive && !rooted;
}

// A REG_SZ value under root\subKey, in the given registry view; empty when
// absent or of another type.
std::wstring registryText(HKEY root, REGSAM view, const wchar_t* subKey, const wchar_t* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return {};
  std::wstring out;
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ &&
      bytes > 0) {
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) ==
        ERROR_SUCCESS) {
      out.assign(buffer.data());
    }
  }
  RegCloseKey(key);
  return out;
}

std::optional<Runtime> installedRuntime() {
  struct Place {
    HKEY root;
    REGSAM view;
  };
  const std::array<Place, 3> places{{
      {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY},
      {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
      {HKEY_CURRENT_USER, 0},
  }};
  for (const Place& place : places) {
    std::wstring folder = registryText(place.root, place.view, kClientStateKey, kRuntimeValue);
    if (folder.empty() || !versionSupported(folder)) continue;
    std::wstring dll = clientDllIn(folder);
    if (fileExists(dll)) return Runtime{dll, false};
  }
  return std::nullopt;
}

}  // namespace

std::wstring clientDllIn(std::wstring_view runtimeFolder) {
  std::wstring out(runtimeFolder);
  if (!out.empty() && out.back() != L'\\' && out.back() != L'/') out += L'\\';
  return out + kClientDll;
}

bool versionSupported(std::wstring_view runtimeFolder) {
  while (!runtimeFolder.empty() && (runtimeFolder.back() == L'\\' || runtimeFolder.back() == L'/')) {
    runtimeFolder.remove_suffix(1);
  }
  size_t cut = runtimeFolder.find_last_of(L"\\/");
  std::wstring name(cut == std::wstring_view::npos ? runtimeFolder : runtimeFolder.substr(cut + 1));
  unsigned parts[4] = {};
  wchar_t rest = 0;
  if (std::swscanf(name.c_str(), L"%u.%u.%u.%u%lc", &parts[0], &parts[1], &parts[2], &parts[3], &rest) != 4) {
    return false;
  }
  return parts[2] >= kMinimumBuild;
}

std::optional<Runtime> findRuntime() {
  std::wstring folder = environmentText(kFolderVariable);
  if (!folder.empty()) {
    if (isRelative(folder)) folder = programFolder() + folder;
    std::wstring dll = clientDllIn(folder);
    if (!fileExists(dll)) return std::nullopt;
    return Runtime{dll, true};
  }
  return installedRuntime();
}

HRESULT startEnvironment(const Runtime& runtime, const std::wstring& userDataFolder,
                         ICoreWebView2EnvironmentOptions* options,
                         ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // Its dependencies are found beside it.
  HMODULE module = LoadLibraryExW(runtime.clientDll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return HRESULT_FROM_WIN32(GetLastError());
  auto create = reinterpret_cast<CreateEnvironment>(reinterpret_cast<void*>(GetProcAddress(module, kEntryPoint)));
  if (!create) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  return create(TRUE, runtime.fixed ? kFixedRuntime : kInstalledRuntime,
                userDataFolder.empty() ? nullptr : userDataFolder.c_str(), options, handler);
}

}  // namespace selvary::webview2
