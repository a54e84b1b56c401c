// The stand-in runtime's client DLL: the entry point the host's loader calls,
// in the form the real EmbeddedBrowserWebView.dll exports it. The "browser" is
// a headless Chromium the test started, at SELVARY_TEST_CDP (host:port of its
// DevTools endpoint).
#include <windows.h>

#include <string>
#include <thread>

#include "cdp.h"
#include "objects.h"
#include "platform/windows/webview2/environment.h"
#include "platform/windows/webview2/wide.h"

namespace {

using namespace standin;

constexpr const wchar_t* kAddressVariable = L"SELVARY_TEST_CDP";
// How long the browser may take to answer; a real runtime's start is slower.
constexpr int kConnectLimitMs = 10'000;

HINSTANCE module = nullptr;

std::wstring environmentText(const wchar_t* name) {
  wchar_t buffer[512];
  DWORD n = GetEnvironmentVariableW(name, buffer, 512);
  return n > 0 && n < 512 ? std::wstring(buffer, n) : std::wstring();
}

// The runtime refuses options that name no version the host was written for.
HRESULT checkOptions(IUnknown* given) {
  if (!given) return S_OK;
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  if (FAILED(given->QueryInterface(ICoreWebView2EnvironmentOptions::iid, reinterpret_cast<void**>(options.put())))) {
    return E_NOINTERFACE;
  }
  LPWSTR target = nullptr;
  if (FAILED(options->get_TargetCompatibleBrowserVersion(&target)) || !target) return E_INVALIDARG;
  CoTaskMemFree(target);
  LPWSTR arguments = nullptr;
  if (SUCCEEDED(options->get_AdditionalBrowserArguments(&arguments))) CoTaskMemFree(arguments);
  return S_OK;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

// Its objects may be alive in any thread's apartment: never unloaded.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool /*checkRunningInstance*/, int /*runtimeKind*/, LPCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!handler) return E_POINTER;
  if (HRESULT checked = checkOptions(options); FAILED(checked)) return checked;
  // The runtime makes the user data folder; the browser's own lies elsewhere.
  if (userDataFolder && *userDataFolder) CreateDirectoryW(userDataFolder, nullptr);

  std::shared_ptr<UiQueue> ui = UiQueue::create(module);
  if (!ui) return E_FAIL;
  std::string address = narrow(environmentText(kAddressVariable));
  size_t colon = address.rfind(':');
  std::string host = colon == std::string::npos ? std::string() : address.substr(0, colon);
  int port = colon == std::string::npos ? 0 : std::atoi(address.c_str() + colon + 1);

  auto waiting = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
  // The browser starts (here: is reached) off the UI thread; the answer
  // comes back on it, as the runtime's does.
  std::thread([ui, host, port, waiting] {
    std::shared_ptr<Cdp> cdp = host.empty() ? nullptr : Cdp::open(host, port, ui, kConnectLimitMs);
    ui->post([ui, cdp, waiting] {
      if (!cdp) {
        waiting->Invoke(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr);
        ui->close();
        return;
      }
      // Tells of targets that end, so a closed page is noticed.
      cdp->send("Target.setDiscoverTargets", R"({"discover":true})", "",
                [ui, cdp, waiting](const JsonValue* result, const std::string&) {
                  if (!result) {
                    waiting->Invoke(E_FAIL, nullptr);
                    return;
                  }
                  auto environment = ComPtr<Environment>(new Environment(ui, cdp));
                  waiting->Invoke(S_OK, environment.get());
                });
    });
  }).detach();
  return S_OK;
}
