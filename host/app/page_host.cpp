#include "app/page_host.h"

#include "app/bridge.h"
#include "platform/linux/ui_thread.h"

namespace selvary {

std::unique_ptr<desktop::WebView> openPage(const std::string& serverAddress, const std::string& dataDir,
                                           PageHandlers handlers) {
  desktop::WebViewSettings settings;
  settings.dataDir = dataDir;
  auto view = desktop::WebView::create(settings);
  if (!view) return nullptr;

  auto h = std::make_shared<PageHandlers>(std::move(handlers));
  view->bind("svDone", 3, [h](const std::vector<std::string>& a) {
    if (h->done) h->done(a[0], a[1], a[2]);
    return std::string();
  });
  view->bind("svReady", 0, [h](const std::vector<std::string>&) {
    if (h->ready) h->ready();
    return std::string();
  });
  view->addStartScript(startScript());
  // svDone writes files: only the program's own page may reach it.
  view->restrictTo(pageOrigin(serverAddress));
  desktop::WebView* raw = view.get();
  view->onProcessGone([h, raw] {
    if (h->processGone) h->processGone();
    raw->reload();
  });
  view->navigate(pageAddress(serverAddress));
  return view;
}

void runInPage(desktop::WebView& view, const std::string& script, std::function<void()> failed) {
  desktop::WebView* raw = &view;
  desktop::dispatch([raw, script, failed = std::move(failed)] {
    raw->evaluate(script, [failed](const desktop::WebView::EvalResult& r) {
      if (r.threw && failed) failed();
    });
  });
}

}  // namespace selvary
