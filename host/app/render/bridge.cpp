/*
 * Supplies the script that runs in the page and the addresses the web view is opened at and
 * restricted to. The script turns each svRun call into one window.render, and its result goes back
 * through svDone under the key built from date and size.
 */
#include "app/render/bridge.h"

namespace selvary {

namespace {

// The host cannot see a rejected promise from svRun, so the catch must answer through svDone;
// otherwise the request would hold the page until its time limit. For a date D at 1920 by 1080 the
// key is D|1920x1080.
constexpr const char* kStartScript = R"js((function () {
  // Says where the page is, to a host that asked to hear it (svTrace is
  // there only then); it never holds the page up.
  function trace(step, key) {
    if (window.svTrace) window.svTrace(step, key).catch(function () {});
  }
  window.svRun = async function (width, height, date, physical) {
    var key = date + '|' + width + 'x' + height;
    trace('began', key);
    try {
      var picture = await window.render(width, height, date, physical);
      var chosen = window.pick(date);
      var link = chosen && chosen.link ? String(chosen.link) : '';
      trace('drawn', key);
      await window.svDone(key, picture, link);
    } catch (e) {
      trace('failed', key);
      await window.svDone('', '', '');
    }
  };
  window.addEventListener('load', function () {
    // The page's scripts have run by now: no poll's delay before the first picture.
    function check() {
      if (!(window.render && window.SV)) return false;
      trace('ready', '');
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

// Must stay the leading part of pageAddress, since the view is restricted to this origin before it
// navigates there.
std::string pageOrigin(const std::string& boundAddress) { return "http://" + boundAddress; }

}  // namespace selvary
