#include "page_shim.h"

namespace standin {

const std::string& pageShim() {
  // The message goes as JSON, as the runtime sends it. The binding is looked
  // up at each call: the browser may install it after this script ran.
  static const std::string text = std::string(R"js((function () {
  if (window.chrome && window.chrome.webview) return;
  var binding = ")js") + kPostBinding + R"js(";
  var webview = {
    postMessage: function (message) {
      var json = JSON.stringify(message);
      if (json === undefined) throw new TypeError('the message has no JSON form');
      var post = window[binding];
      if (typeof post !== 'function') throw new Error('the host cannot be reached');
      post(json);
    },
    addEventListener: function () {},
    removeEventListener: function () {}
  };
  if (!window.chrome) window.chrome = {};
  Object.defineProperty(window.chrome, 'webview', {value: webview, enumerable: true});
})();
)js";
  return text;
}

const std::string& hiddenPageScript() {
  static const std::string text = R"js((function () {
  var hidden = {configurable: true, get: function () { return 'hidden'; }};
  Object.defineProperty(document, 'visibilityState', hidden);
  Object.defineProperty(document, 'hidden', {configurable: true, get: function () { return true; }});
  var later = window.setTimeout, every = window.setInterval;
  function slowed(start) {
    return function (fn, ms) {
      var rest = Array.prototype.slice.call(arguments, 2);
      return start.apply(window, [fn, Math.max(1000, Number(ms) || 0)].concat(rest));
    };
  }
  window.setTimeout = slowed(later);
  window.setInterval = slowed(every);
  window.requestAnimationFrame = function () { return 0; };
})();
)js";
  return text;
}

}  // namespace standin
