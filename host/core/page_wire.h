// What crosses between the host and the page for one picture: the script that
// asks for it, and the page's answer read into a result. Platform-free, so the
// refresh cycle, the page host and the tests share one reading of the answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/physical_size.h"

namespace selvary {

// "%s|%dx%d": date key, screen width, screen height.
std::string renderKey(std::string_view date, int width, int height);

// The script that asks the page for a picture: window.svRun(W,H,"DATE").
// With the screen's physical size, the page gets it as a fourth argument,
// {"widthMm":W,"heightMm":H}; without it the script is the three-argument one.
std::string runScript(int width, int height, std::string_view date,
                      const std::optional<PhysicalSize>& physical = std::nullopt);

// Standard Base64 with "=" padding; CR and LF are skipped. nullopt when the
// text is not valid Base64.
std::optional<std::string> decodeBase64(std::string_view text);

// The bytes of a Base64 data URL ("data:TYPE;base64,..."); nullopt when it is
// not one.
std::optional<std::string> dataUrlBytes(std::string_view url);

// One render's outcome: the key it was drawn for, the JPEG file's bytes and
// the day's lecture link; or, when `failure` is not empty, why there is no
// picture.
struct RenderResult {
  std::string key;
  std::string jpeg;
  std::string link;
  std::string failure;

  bool ok() const { return failure.empty(); }
  static RenderResult failed(std::string reason) {
    RenderResult r;
    r.failure = std::move(reason);
    return r;
  }
};

// Reads the page's answer (svDone's key, data URL and link) to the request
// whose key is `expectedKey`. The page answers a failure with an empty key;
// an answer for another key, a data URL without Base64 or a picture that is
// no JPEG are failures too, each with its reason.
RenderResult readAnswer(std::string_view expectedKey, const std::string& key, std::string_view dataUrl,
                        const std::string& link);

}  // namespace selvary
