// Finds a WebView2 runtime and starts an environment in it, as the SDK's own
// loader would: no loader DLL ships with the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/webview2/environment.h"

namespace selvary::webview2 {

// The runtime version this program's declarations follow; the runtime reads
// it from the environment options and refuses to start without one.
inline constexpr const wchar_t* kTargetBrowserVersion = L"91.0.864.35";
// Installed runtimes older than this build (the third part of the version)
// lack interfaces the program uses.
inline constexpr unsigned kMinimumBuild = 864;

struct Runtime {
  std::wstring clientDll;  // EmbeddedBrowserWebView.dll
  bool fixed = false;      // a fixed-version folder rather than the installed runtime
};

// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER when it is set (a relative one from the
// program's own folder), else the installed Evergreen runtime named by
// EdgeUpdate (the machine's, either registry view, then the user's). Nothing
// when there is none or its client DLL is missing.
std::optional<Runtime> findRuntime();

// Loads the runtime's client DLL (kept for the life of the process) and asks
// it for an environment; `handler` runs later, on this thread, through its
// message loop. A failure to start is returned and the handler never runs.
HRESULT startEnvironment(const Runtime& runtime, const std::wstring& userDataFolder,
                         ICoreWebView2EnvironmentOptions* options,
                         ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The client DLL's place in a runtime folder.
std::wstring clientDllIn(std::wstring_view runtimeFolder);
// Whether an installed runtime's folder (named by its version, a.b.c.d) is new
// enough.
bool versionSupported(std::wstring_view runtimeFolder);

}  // namespace selvary::webview2
