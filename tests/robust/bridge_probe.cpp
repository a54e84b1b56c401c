// Drives the program's own page host (web view, bridge, start-up script) over
// the program's own content server, without the rest of the program.
//
//   robust-bridge load N        times N page loads, from opening the page to
//                               its ready signal; prints {"ms": [...]}
//   robust-bridge attack ORIGIN feeds the bridge wrong argument counts and
//                               types, raw messages and very long texts, and
//                               tries to reach it from pages of ORIGIN (another
//                               server); prints what every probe got and every
//                               call that reached the host's svDone
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/render/page_host.h"
#include "app/render/render_options.h"
#include "core/json_read.h"
#include "core/server.h"
#include "platform/ui_thread.h"

namespace {

using namespace selvary;
using Clock = std::chrono::steady_clock;

// Starts a content server, gives its address to Loads or Attack and enters the UI loop, after
// which all work runs in callbacks: timers set by later(), ready signals and script answers. Loads
// times one fresh view after another. Attack runs its probes one at a time, polling the page for
// each answer, and then tries pages of the other origin. Both print their JSON to stdout and leave
// through _exit, while progress and failures go to stderr.
[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "robust-bridge: %s\n", why.c_str());
  // _exit flushes no stdio buffers and runs no destructors, so pending output must be written out
  // first.
  std::fflush(nullptr);
  _exit(1);
}

// Runs `fn` after `ms` milliseconds on the UI loop.
void later(unsigned ms, std::function<void()> fn) {
  // The function goes on the heap because the timer fires after later() has returned. The source
  // owns it from here: the callback runs once, and the destroy function then deletes it.
  auto* f = new std::function<void()>(std::move(fn));
  g_timeout_add_full(G_PRIORITY_DEFAULT, ms, [](gpointer p) -> gboolean {
    (*static_cast<std::function<void()>*>(p))();
    return G_SOURCE_REMOVE;
  }, f, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

// --- load ----------------------------------------------------------------

struct Loads {
  std::string address;
  int left = 0;
  std::vector<double> ms;
  std::unique_ptr<PageHost> view;
  Clock::time_point t0;

  void next() {
    // Tested before it is lowered: with left = 2, two calls open a page and the third finds 0 and
    // prints. A negative start would not stop here, which is why main passes at least 1.
    if (left-- == 0) {
      std::printf("{\"ms\": [");
      for (size_t i = 0; i < ms.size(); ++i) std::printf("%s%.1f", i ? ", " : "", ms[i]);
      std::printf("]}\n");
      std::fflush(nullptr);
      _exit(0);
    }
    // Taken before the view is made, so each figure includes creating the view as well as loading
    // the page.
    t0 = Clock::now();
    view = PageHost::open(address, "", [this] {
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      // Drop the view outside its own signal handler, then load again.
      later(0, [this] {
        view.reset();
        later(200, [this] { next(); });
      });
    });
    if (!view) fail("no web view");
    // Every load has a new view, so the handler is set each time. Without it a dead web process
    // would leave the loop waiting for a ready signal.
    view->view().onProcessGone([] { fail("the web process ended during a page load"); });
  }
};

// --- attack ----------------------------------------------------------------

// Each probe is a script that must leave a JSON-able answer in window.__probe.
struct Probe {
  const char* name;
  const char* script;
};

// Calls f and records whether it resolved or how it was rejected.
constexpr const char* kHelpers = R"js(
window.__try = async function (f) {
  try { var v = await f(); return {resolved: v === undefined ? null : v}; }
  catch (e) { return {rejected: String(e && e.message || e)}; }
};
window.__run = function (list) {
  window.__probe = null;
  Promise.all(list.map(function (f) { return window.__try(f); })).then(function (r) { window.__probe = r; });
};
)js";

// Each script passes its calls to __run, which first sets __probe to null and fills it once every
// call has settled. The answer is an array in call order, with a resolved or rejected entry for
// each. Calls are wrapped in functions so that one that throws at once is also recorded as
// rejected and does not stop the rest.
const Probe kProbes[] = {
    {"argument counts",
     "__run([() => svDone(), () => svDone('a'), () => svDone('a', 'b'), () => svDone('a', 'b', 'c', 'd'),"
     " () => svReady('x'), () => svReady(1, 2)])"},
    {"argument types",
     "__run([() => svDone(1, 2, 3), () => svDone(null, null, null), () => svDone({}, [], {}),"
     " () => svDone(['k'], 'data:,AA', 'l'), () => svDone(undefined, '', ''), () => svDone(true, false, NaN),"
     " () => svDone('k', 1e308, 'l')])"},
    {"raw messages",
     "var h = window.webkit.messageHandlers.svDone;"
     "__run([() => h.postMessage('k,data:,AA,l'), () => h.postMessage(null), () => h.postMessage(42),"
     " () => h.postMessage({length: 3, 0: 'k', 1: 'data:,AA', 2: 'l'}), () => h.postMessage({length: 4e9}),"
     " () => h.postMessage([[], [], []]), () => h.postMessage(new Array(100000).fill('x')),"
     " () => h.postMessage(['k', 'data:,AA']), () => window.webkit.messageHandlers.svReady.postMessage(['x'])])"},
    {"unencodable arguments",
     "__run([() => svDone(Symbol('k'), '', ''), () => svDone('k', () => 1, 'l'),"
     " () => svDone('k', document.body, 'l'), () => svDone('k', {toString: () => 'data:,AA'}, 'l')])"},
    {"very long texts",
     "__run([() => svDone('L'.repeat(1 << 20), 'data:text/plain;base64,' + 'A'.repeat(64 << 20),"
     " 'l'.repeat(1 << 20))])"},
    {"texts with every code unit",
     "var s = ''; for (var i = 0; i < 0x10000; i++) s += String.fromCharCode(i);"
     "__run([() => svDone('U' + s, 'data:,' + s, s)])"},
};

struct Attack {
  std::string address, evil;
  std::unique_ptr<PageHost> host;
  // Borrowed from host and set only after open() has returned, so the ready callback that uses it
  // must not run before then.
  desktop::WebView* view = nullptr;
  std::vector<std::string> done;   // JSON records of svDone calls that reached the host
  std::string results = "{";
  size_t index = 0;
  bool ready = false;

  void record(const std::string& name, const std::string& json) {
    // json goes in unquoted and must already be valid JSON. A size above 1 means something follows
    // the opening brace, so a comma is needed.
    results += (results.size() > 1 ? ",\n" : "\n") + jsonString(name) + ": " + json;
  }

  void start() {
    host = PageHost::open(address, "", [this] {
      // The probes call svReady themselves; without this guard such a call could start the
      // sequence a second time.
      if (ready) return;
      ready = true;
      // The first probe waits for this answer, since its script needs __run to be defined.
      view->evaluate(kHelpers, [this](const desktop::WebView::EvalResult&) { nextProbe(); });
    });
    if (!host) fail("no web view");
    view = &host->view();
    host->observeAnswers([this](const std::string& key, const std::string& url, const std::string& link) {
      // The probes send keys of a million characters, so only the first 40 bytes are printed. The
      // lengths show how much of each text arrived.
      done.push_back("{\"key\": " + jsonString(key.substr(0, 40)) + ", \"key_length\": " +
                     std::to_string(key.size()) + ", \"url_length\": " + std::to_string(url.size()) +
                     ", \"link_length\": " + std::to_string(link.size()) + "}");
    });
    later(120000, [this] {
      if (!ready) fail("the page did not get ready");
    });
  }

  void nextProbe() {
    if (index == std::size(kProbes)) {
      otherOrigins();
      return;
    }
    const Probe& p = kProbes[index];
    std::fprintf(stderr, "probe: %s\n", p.name);
    view->eval(p.script);
    poll(p.name, 0);
  }

  void poll(const std::string& name, int tries) {
    // A null answer, bare or as a quoted string, means the calls have not all settled. Tries 0 to
    // 100 are each followed by a 100 ms pause and try 101 gives up, so a silent probe costs a
    // little over ten seconds and is recorded as "no answer".
    view->evaluate("JSON.stringify(window.__probe)", [this, name, tries](const desktop::WebView::EvalResult& r) {
      if (!r.threw && r.json != "null" && r.json != "\"null\"") {
        record(name, r.json);
        ++index;
        nextProbe();
      } else if (tries > 100) {
        record(name, "\"no answer\"");
        ++index;
        nextProbe();
      } else {
        later(100, [this, name, tries] { poll(name, tries + 1); });
      }
    });
  }

  // Pages of another origin, by every road a document can take into the view.
  void otherOrigins() {
    std::string page = evil + "/evil.html";
    view->navigate(page + "?via=navigate");
    later(1500, [this, page] {
      record("uri after navigating elsewhere", jsonString(view->uri()));
      // Quoting the address as JSON also makes it a valid string literal for the scripts below.
      std::string q = jsonString(page);
      view->eval("(function(){var f=document.createElement('iframe');f.src=" + q + "+'?via=iframe';"
                 "document.body.appendChild(f);"
                 "var d=document.createElement('iframe');d.src='data:text/html,<script>"
                 "window.webkit.messageHandlers.svDone.postMessage([\"evil-data\",\"data:,AA\",\"\"])"
                 "</script>';document.body.appendChild(d);"
                 "window.open(" + q + "+'?via=open');})()");
      later(3000, [this, q] {
        // Comes last because a successful move would replace the page that holds the two frames.
        view->eval("location.href=" + q + "+'?via=location'");
        later(3000, [this] {
          record("uri at the end", jsonString(view->uri()));
          // Recorded after all the waits, so it covers calls from the probes and a call by the
          // data: frame, which would show the key "evil-data".
          record("svDone calls", "[" + join(done) + "]");
          std::printf("%s\n}\n", results.c_str());
          std::fflush(nullptr);
          _exit(0);
        });
      });
    });
  }

  static std::string join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ", ") + s;
    return out;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 2 || (args[0] != "load" && args[0] != "attack")) {
    std::fprintf(stderr, "usage: robust-bridge load N | robust-bridge attack ORIGIN\n");
    return 2;
  }
  desktop::markUiThread();
  if (!gtk_init_check(nullptr, nullptr)) fail("no display");
  ContentServer server;
  if (auto error = server.start()) fail("the content server could not listen: " + *error);

  // Both live in main's frame, outside the branches, because their callbacks keep a pointer to
  // them for as long as the loop runs.
  Loads loads;
  Attack attack;
  if (args[0] == "load") {
    loads.address = server.address();
    // atoi gives 0 for text that is not a number, so "0", "-5" and "abc" all become one load.
    loads.left = std::max(1, std::atoi(args[1].c_str()));
    loads.next();
  } else {
    attack.address = server.address();
    attack.evil = args[1];
    attack.start();
  }
  desktop::runLoop();
  return 0;
}
