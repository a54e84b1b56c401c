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

}  // namespace standin
