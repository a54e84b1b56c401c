// The page side of the bridge between host and page.
#pragma once

#include <string>

namespace selvary {

// Added to every document: defines window.svRun(width, height, date), which
// renders through window.render (handing on a fourth argument, the screen's
// physical size, when one is given), reads the link from window.pick and answers
// through window.svDone (three empty texts on any failure); and, once the page
// has loaded, calls window.svReady once window.render and window.SV exist (at
// once, or at the first of the polls every 200 ms that finds them). Where
// window.svTrace(step, key) exists, it is told each step as it happens:
// "ready", and "began", then "drawn" or "failed", with the render's key.
const std::string& startScript();

// The page address for the content server's bound address ("127.0.0.1:PORT").
std::string pageAddress(const std::string& boundAddress);
// The origin that may call the bound functions.
std::string pageOrigin(const std::string& boundAddress);

}  // namespace selvary
