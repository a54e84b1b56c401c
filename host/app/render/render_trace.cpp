#include "app/render/render_trace.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/webview.h"

namespace selvary {

void traceRenders(desktop::WebView& view) {
  const char* path = std::getenv(kRenderTraceVariable);
  if (!path || !*path) return;
  std::string file = path;
  view.bind("svTrace", 2, [file](const std::vector<std::string>& a) {
    std::string line = a[1].empty() ? a[0] : a[0] + " " + a[1];
    // Opened for each line and closed at once: a reader sees every step as
    // soon as it is told.
    std::ofstream(file, std::ios::app | std::ios::binary) << line << "\n";
    return std::string();
  });
}

}  // namespace selvary
