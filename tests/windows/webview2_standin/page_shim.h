// What the runtime gives every document and the stand-in must add itself:
// window.chrome.webview.postMessage, carried by a DevTools binding.
#pragma once

#include <string>

namespace standin {

// The binding's name (Runtime.addBinding): the shim's way out of the page.
inline constexpr const char* kPostBinding = "__svStandinPost";

// Runs in every new document before its own scripts.
const std::string& pageShim();

// What a controller that is not visible does to its page, as the runtime's
// documentation and reports describe it: the page counts as hidden, it is not
// drawn (no animation frames) and its timers wait at least a second.
const std::string& hiddenPageScript();

}  // namespace standin
