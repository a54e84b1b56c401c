// The window's large listen code: how large its modules must be on the
// monitor the window is on, how the page is asked to draw it, and how its
// answer is read. Plain values; the window shows what comes back.
#pragma once

#include <optional>
#include <string>

#include "core/layout.h"

namespace selvary {

inline constexpr const char* kScanLabel = "Scan with your phone";
inline constexpr const char* kScanTip =
    "Shows this day\u2019s listen code large, for your phone\u2019s camera; press again or Escape for the page";
inline constexpr const char* kScanCaption = "SCAN TO HEAR";

// The smallest module a phone held at hand's distance reads, as scanning
// guides give it; and the module for a monitor of unknown size, as large as
// 0.4 mm on pixels of up to 0.067 mm.
inline constexpr double kLeastModuleMm = 0.4;
inline constexpr int kUnknownSizeModule = 6;

// The least module in the monitor's device pixels: kLeastModuleMm where its
// physical size is known and plausible, else kUnknownSizeModule.
int leastModule(const Monitor& monitor);

// The page's call for the code of `date` in a square of `room` device pixels
// with modules of at least `least` pixels.
std::string listenCodeScript(const std::string& date, int least, int room);

// The PNG bytes of the page's answer to listenCodeScript; an empty text when
// the day has no code; nullopt when there is no answer yet (the page is
// loading, or its portrait is) or the answer is not a PNG.
std::optional<std::string> listenCodePng(const std::string& json);

// What a screen reader says of the code shown for the day of `heading`.
std::string listenCodeName(const std::string& heading);

}  // namespace selvary
