// The plain types the WebView2 interfaces pass: event tokens and the few
// enumerations this program reads. Declared here because the WebView2 SDK is
// not part of the Windows headers; values from the public reference, checked
// against kant2002/WinFormsComInterop (facades/Microsoft.Web.WebView2.Core/Raw).
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace selvary::webview2 {

// Names an event subscription; handed back to remove it.
struct EventRegistrationToken {
  __int64 value;
};

enum COREWEBVIEW2_PROCESS_FAILED_KIND {
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
  COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED = 3,
};

enum COREWEBVIEW2_WEB_ERROR_STATUS {
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
  COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT = 12,
  COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
};

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;

}  // namespace selvary::webview2
