// The options this program hands to the runtime when it starts an
// environment: extra browser arguments and the runtime version it was written
// for.
#pragma once

#include <string>

#include "platform/windows/webview2/com_ptr.h"
#include "platform/windows/webview2/environment.h"

namespace selvary::webview2 {

ComPtr<ICoreWebView2EnvironmentOptions> environmentOptions(const std::wstring& browserArguments);

}  // namespace selvary::webview2
