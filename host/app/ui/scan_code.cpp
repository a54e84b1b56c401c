/*
 * Sizes the listen code for a monitor, words the page's call for it and reads the answer. The
 * result of leastModule goes into listenCodeScript as `least`, and listenCodePng takes the JSON
 * which that call brought back. No state is kept here.
 */
#include "app/ui/scan_code.h"

#include <cmath>

#include "app/render/page_host.h"
#include "core/json_read.h"
#include "core/page_wire.h"
#include "core/physical_size.h"

namespace selvary {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
// A module a hair over a whole number of pixels from rounding is that number.
constexpr double kPixelSlack = 1e-6;

}  // namespace

int leastModule(const Monitor& monitor) {
  std::optional<PhysicalSize> size = plausibleSize(monitor);
  if (!size) return kUnknownSizeModule;
  double pitch = pixelPitchMm(*size, monitor.width);
  // Rounds up so that a module does not fall short: at a pitch of 0.25 mm, 0.4 / 0.25 = 1.6
  // becomes 2 pixels.
  return std::max(1, static_cast<int>(std::ceil(kLeastModuleMm / pitch - kPixelSlack)));
}

std::string listenCodeScript(const std::string& date, int least, int room) {
  return "window.listenCode(" + jsonString(date) + "," + std::to_string(least) + "," + std::to_string(room) + ")";
}

std::optional<std::string> listenCodePng(const std::string& json) {
  if (json.empty() || json == "null") return std::nullopt;
  std::string url = pickField(json, "png");
  // An empty text is a final answer, while nullopt makes the window ask again.
  if (url.empty()) return std::string();
  std::optional<std::string> bytes = dataUrlBytes(url);
  if (!bytes || bytes->compare(0, kPngSignature.size(), kPngSignature) != 0) return std::nullopt;
  return bytes;
}

std::string listenCodeName(const std::string& heading) {
  return "The listen code of " + heading + ": point your phone\u2019s camera at it to hear this quote";
}

}  // namespace selvary
