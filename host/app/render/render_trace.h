// The page's steps as they happen, written down for whoever needs to act at a
// known point of a render (a test that ends the web process in the middle of
// one): with SELVARY_RENDER_TRACE naming a file, each step the page reports
// is added to it as a line, "ready", "began KEY", "drawn KEY" or
// "failed KEY". Without it, nothing is bound and the page reports nothing.
#pragma once

namespace selvary::desktop {
class WebView;
}

namespace selvary {

inline constexpr const char* kRenderTraceVariable = "SELVARY_RENDER_TRACE";

// Binds the page's svTrace in `view` when the variable names a file.
void traceRenders(desktop::WebView& view);

}  // namespace selvary
