#include "app/render/bridge.h"

namespace selvary {

namespace {

constexpr const char* kStartScript = R"js((function () {
  window.svRun = async function (width, height, date, physical) {
    try {
      var picture = await window.render(width, height, date, physical);
      var chosen = window.pick(date);
      var link = chosen && chosen.link ? String(chosen.link) : '';
      await window.svDone(date + '|' + width + 'x' + height, picture, link);
    } catch (e) {
      await window.svDone('', '', '');
    }
  };
  window.addEventListener('load', function () {
    // The page's scripts have run by now: no poll's delay before the first picture.
    function check() {
      if (!(window.render && window.SV)) return false;
      window.svReady();
      return true;
    }
    if (check()) return;
    var poll = setInterval(function () {
      if (check()) clearInterval(poll);
    }, 200);
  });
})();
)js";

}  // namespace

const std::string& startScript() {
  static const std::string text = kStartScript;
  return text;
}

std::string pageAddress(const std::string& boundAddress) {
  return "http://" + boundAddress + "/index.html";
}

std::string pageOrigin(const std::string& boundAddress) { return "http://" + boundAddress; }

}  // namespace selvary
