// The hidden page host shared by the program and the preview tool: the web
// view with the bridge bound, the start-up script added and the page opened.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/webview.h"

namespace selvary {

struct PageHandlers {
  // svDone(key, dataUrl, link). Runs on the UI thread and must return at once.
  std::function<void(const std::string& key, const std::string& dataUrl, const std::string& link)> done;
  // svReady(). Runs on the UI thread and must return at once.
  std::function<void()> ready;
  // The web process has ended; the page is being loaded again. UI thread.
  std::function<void()> processGone;
};

// Creates the view (nothing when that fails), binds svDone and svReady, adds
// the start-up script, lets only the content server's origin load and call
// the bridge, and opens the page at the server's bound address.
std::unique_ptr<desktop::WebView> openPage(const std::string& serverAddress, const std::string& dataDir,
                                           PageHandlers handlers);

// Queues for the UI thread the evaluation of `script` in the page. When the
// script throws at once (the document does not define svRun yet, for example
// while a page is being loaded again), `failed` runs on the UI thread: no
// answer will come from the page for it.
void runInPage(desktop::WebView& view, const std::string& script, std::function<void()> failed);

}  // namespace selvary
