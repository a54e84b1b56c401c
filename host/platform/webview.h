// The hidden web view that runs the page, in a window that is never shown
// (WebKitGTK in an offscreen window on Linux).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace selvary::desktop {

struct WebViewSettings {
  std::string title = "Venrald Selvary";
  int width = 400;
  int height = 300;
  // Holds the view's storage and cache; the view makes it when missing.
  std::string dataDir;
};

// A page-callable host function. It runs on the UI thread and must return at
// once; the page's promise resolves afterwards with `resultJson` ("null" when
// empty).
using BoundFunction = std::function<std::string(const std::vector<std::string>& args)>;

class WebView {
 public:
  // Nothing when the view cannot be made (no display, runtime not usable).
  // The UI toolkit must have been started on this (the UI) thread. Each view has an
  // engine of its own: destroying it ends its web and network processes.
  static std::unique_ptr<WebView> create(const WebViewSettings& settings);
  // None of the view's callbacks runs after this.
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Every later document gets a global function `name` that returns a promise.
  // A call with another number of arguments than `arity`, or with an argument
  // that is not a text, is rejected with "function arguments mismatch".
  void bind(const std::string& name, size_t arity, BoundFunction fn);
  // Runs `script` at the start of every later top-level document, before the
  // document's own scripts.
  void addStartScript(const std::string& script);
  void navigate(const std::string& url);
  // Starts `script` in the current document; the result is not read. UI thread only.
  void eval(const std::string& script);

  struct EvalResult {
    // The script threw (for example a name that the document does not define).
    bool threw = false;
    // The result as JSON; "null" when it has none or cannot be carried over
    // (a promise, a function).
    std::string json = "null";
  };
  // Starts `script` like eval and, on a later turn of the loop, hands the
  // outcome to `finished` on the UI thread.
  void evaluate(const std::string& script, std::function<void(const EvalResult&)> finished);

  // Only documents of `origin` (scheme://host:port) may load in the view and
  // call bound functions; navigation elsewhere is refused.
  void restrictTo(const std::string& origin);
  // Called on the UI thread when the web process has ended (crash or kill).
  void onProcessGone(std::function<void()> fn);
  // Called on the UI thread when a top-level load has ended, loaded or failed.
  void onLoaded(std::function<void()> fn);
  // Loads the current address again, starting a new web process if needed.
  void reload();
  // Ends the web process, as a crash would (tests and tools).
  void terminateWebProcess();
  // The address of the current document.
  std::string uri() const;

  struct Impl;

 private:
  explicit WebView(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvary::desktop
