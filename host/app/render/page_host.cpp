#include "app/render/page_host.h"

#include <glib.h>
#include <json-glib/json-glib.h>
#include <malloc.h>

#include <utility>
#include <vector>

#include "app/render/bridge.h"
#include "app/render/render_options.h"

namespace selvary {

namespace {

constexpr const char* kRefused = "the page could not take the request (it is not loaded)";
constexpr const char* kProcessGone = "the web process ended during the render";
constexpr const char* kReloaded = "the page was loaded again during the render";
constexpr const char* kBusy = "another render is under way";
constexpr const char* kNoEngine = "the web view could not be made again";

// Requests wait this long for a starting page's ready signal; after a load
// that brought none (a broken page), only a moment more, then they go to the
// page as it is and fail there with their own reason.
constexpr guint kReadyLimitMs = 60'000;
constexpr guint kReadyAfterLoadMs = 1'500;

}  // namespace

struct PageHost::State {
  std::string serverAddress;
  std::string dataDir;
  std::unique_ptr<desktop::WebView> view;
  std::function<void()> ready;
  // Requests go straight to the page: it said it is ready, or it loaded and
  // gave up waiting for it. False while the page (or the engine) starts.
  bool answering = false;
  // The web process ended while nothing was asked of it; the view is let go
  // (or its page loaded again by the next request).
  bool lost = false;
  // The render under way: its number, the key it must answer with and who
  // waits for it. One at a time: svDone carries no request number. While the
  // page starts, its script waits in `waitingScript`.
  unsigned long long number = 0;
  std::string expectedKey;
  Finished finished;
  std::string waitingScript;
  // Picks and other questions (their scripts) that wait for the page, and
  // those sent and not yet answered.
  std::vector<std::pair<std::string, std::function<void(const std::optional<std::string>&)>>> waitingPicks;
  int picksOut = 0;
  std::function<void(const std::string&, const std::string&, const std::string&)> observer;
  std::chrono::milliseconds releaseAfter{0};
  guint readyTimer = 0;
  guint idleTimer = 0;

  // Hands the outcome to the render under way, if it is still `render`.
  void settle(unsigned long long render, const RenderResult& result) {
    if (!finished || render != number) return;
    Finished f = std::move(finished);
    finished = nullptr;
    waitingScript.clear();
    f(result);
  }

  bool busy() const { return finished || picksOut > 0 || !waitingPicks.empty(); }
};

namespace {

using StatePtr = std::shared_ptr<PageHost::State>;
using Step = void (*)(const StatePtr&);

void armIdle(const StatePtr& s);

void stopTimer(guint& id) {
  if (id) g_source_remove(id);
  id = 0;
}

// A one-shot GLib timer that holds the state weakly; `step` clears its id.
guint after(guint ms, const StatePtr& s, Step step) {
  struct Box {
    std::weak_ptr<PageHost::State> weak;
    Step step;
  };
  return g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms,
      [](gpointer data) -> gboolean {
        auto* box = static_cast<Box*>(data);
        if (auto st = box->weak.lock()) box->step(st);
        return G_SOURCE_REMOVE;
      },
      new Box{s, step}, [](gpointer data) { delete static_cast<Box*>(data); });
}

void endRender(const StatePtr& s, unsigned long long number, const RenderResult& result) {
  s->settle(number, result);
  armIdle(s);
}

void sendRender(const StatePtr& s) {
  std::string script = std::move(s->waitingScript);
  s->waitingScript.clear();
  std::weak_ptr<PageHost::State> weak = s;
  unsigned long long number = s->number;
  s->view->evaluate(script, [weak, number](const desktop::WebView::EvalResult& r) {
    // svRun returns a promise, which does not cross: only a throw (no svRun
    // in the document, while a page loads) means no answer will come.
    if (auto st = weak.lock(); st && r.threw) endRender(st, number, RenderResult::failed(kRefused));
  });
}

void sendPick(const StatePtr& s, const std::string& script,
              std::function<void(const std::optional<std::string>&)> finished) {
  ++s->picksOut;
  std::weak_ptr<PageHost::State> weak = s;
  s->view->evaluate(script, [weak, finished = std::move(finished)](const desktop::WebView::EvalResult& r) {
    auto st = weak.lock();
    if (st) --st->picksOut;
    finished(r.threw ? std::nullopt : std::optional<std::string>(r.json));
    if (st) armIdle(st);
  });
}

// Sends what waited for the page, once it answers.
void flush(const StatePtr& s) {
  if (!s->view || !s->answering) return;
  if (s->finished && !s->waitingScript.empty()) sendRender(s);
  auto picks = std::move(s->waitingPicks);
  s->waitingPicks.clear();
  for (auto& [script, finished] : picks) sendPick(s, script, std::move(finished));
}

void onReadyLimit(const StatePtr& s) {
  s->readyTimer = 0;
  if (!s->view || s->answering) return;
  s->answering = true;
  flush(s);
  armIdle(s);
}

void onReady(const StatePtr& s) {
  stopTimer(s->readyTimer);
  s->answering = true;
  flush(s);
  if (s->ready) s->ready();
  armIdle(s);
}

// The page loads (again): requests wait for its ready signal.
void awaitReady(const StatePtr& s) {
  s->answering = false;
  stopTimer(s->idleTimer);
  stopTimer(s->readyTimer);
  s->readyTimer = after(kReadyLimitMs, s, onReadyLimit);
}

void loadAgain(const StatePtr& s);
void onIdle(const StatePtr& s);

bool startEngine(const StatePtr& s) {
  desktop::WebViewSettings settings;
  settings.dataDir = s->dataDir;
  s->view = desktop::WebView::create(settings);
  if (!s->view) return false;

  // The view belongs to the state: its callbacks hold the state weakly.
  std::weak_ptr<PageHost::State> weak = s;
  desktop::WebView& view = *s->view;
  view.bind("svDone", 3, [weak](const std::vector<std::string>& a) {
    auto st = weak.lock();
    if (!st) return std::string();
    if (st->observer) st->observer(a[0], a[1], a[2]);
    if (st->finished) endRender(st, st->number, readAnswer(st->expectedKey, a[0], a[1], a[2]));
    return std::string();
  });
  view.bind("svReady", 0, [weak](const std::vector<std::string>&) {
    if (auto st = weak.lock()) onReady(st);
    return std::string();
  });
  view.addStartScript(startScript());
  // svDone writes files: only the program's own page may reach it.
  view.restrictTo(pageOrigin(s->serverAddress));
  view.onLoaded([weak] {
    auto st = weak.lock();
    if (!st || st->answering) return;
    // A page that loaded without a ready signal gets a moment more.
    stopTimer(st->readyTimer);
    st->readyTimer = after(kReadyAfterLoadMs, st, onReadyLimit);
  });
  view.onProcessGone([weak] {
    auto st = weak.lock();
    if (!st) return;
    bool wanted = st->busy() || !st->answering;
    st->settle(st->number, RenderResult::failed(kProcessGone));
    if (wanted || st->releaseAfter.count() == 0) {
      loadAgain(st);
      return;
    }
    // Gone while nothing was asked of it: the rest of the engine goes too
    // (not from within its own signal), and the next request brings it back.
    st->answering = false;
    st->lost = true;
    stopTimer(st->idleTimer);
    st->idleTimer = after(0, st, onIdle);
  });
  awaitReady(s);
  view.navigate(pageAddress(s->serverAddress));
  return true;
}

// Fails everything that waits for the page.
void failWaiting(const StatePtr& s, const char* reason) {
  s->settle(s->number, RenderResult::failed(reason));
  auto picks = std::move(s->waitingPicks);
  s->waitingPicks.clear();
  for (auto& [script, finished] : picks) finished(std::nullopt);
}

bool haveEngine(const StatePtr& s) {
  stopTimer(s->idleTimer);
  if (s->view && s->lost) loadAgain(s);
  if (s->view) return true;
  if (startEngine(s)) return true;
  failWaiting(s, kNoEngine);
  return false;
}

void loadAgain(const StatePtr& s) {
  if (!s->view) {
    haveEngine(s);
    return;
  }
  awaitReady(s);
  s->lost = false;
  s->view->reload();
}

void release(const StatePtr& s) {
  stopTimer(s->readyTimer);
  s->view.reset();
  s->answering = false;
  s->lost = false;
  // The engine's objects freed: hand their pages back to the system.
  malloc_trim(0);
}

void onIdle(const StatePtr& s) {
  s->idleTimer = 0;
  if (s->view && (s->answering || s->lost) && !s->busy()) release(s);
}

void armIdle(const StatePtr& s) {
  stopTimer(s->idleTimer);
  if (s->releaseAfter.count() <= 0 || !s->view || !s->answering || s->busy()) return;
  s->idleTimer = after(static_cast<guint>(s->releaseAfter.count()), s, onIdle);
}

}  // namespace

std::unique_ptr<PageHost> PageHost::open(const std::string& serverAddress, const std::string& dataDir,
                                         std::function<void()> ready) {
  auto state = std::make_shared<State>();
  state->serverAddress = serverAddress;
  state->dataDir = dataDir;
  state->ready = std::move(ready);
  if (!startEngine(state)) return nullptr;
  return std::unique_ptr<PageHost>(new PageHost(std::move(state)));
}

PageHost::PageHost(std::shared_ptr<State> state) : state_(std::move(state)) {}

PageHost::~PageHost() {
  stopTimer(state_->readyTimer);
  stopTimer(state_->idleTimer);
}

desktop::WebView& PageHost::view() {
  // Only a missing engine is started: a look at the live view keeps the
  // idle timer running.
  if ((!state_->view || state_->lost) && !haveEngine(state_)) g_error("the web view could not be made again");
  return *state_->view;
}

bool PageHost::holdsEngine() const { return state_->view != nullptr; }

void PageHost::releaseWhenIdle(std::chrono::milliseconds idle) {
  state_->releaseAfter = idle;
  armIdle(state_);
}

void PageHost::render(int width, int height, const std::string& date, Finished finished,
                      const std::optional<PhysicalSize>& physical) {
  if (state_->finished) {
    finished(RenderResult::failed(kBusy));
    return;
  }
  ++state_->number;
  state_->expectedKey = renderKey(date, width, height);
  state_->finished = std::move(finished);
  state_->waitingScript = runScript(width, height, date, physical);
  if (haveEngine(state_)) flush(state_);
}

void PageHost::pick(const std::string& date, std::function<void(const std::optional<std::string>& json)> finished) {
  ask("window.pick(" + jsonString(date) + ")", std::move(finished));
}

void PageHost::ask(const std::string& expression,
                   std::function<void(const std::optional<std::string>& json)> finished) {
  state_->waitingPicks.emplace_back(expression, std::move(finished));
  if (haveEngine(state_)) flush(state_);
}

void PageHost::observeAnswers(
    std::function<void(const std::string& key, const std::string& dataUrl, const std::string& link)> observer) {
  state_->observer = std::move(observer);
}

void PageHost::reload() {
  state_->settle(state_->number, RenderResult::failed(kReloaded));
  loadAgain(state_);
}

std::string pickField(const std::string& json, const char* name) {
  std::string text;
  JsonParser* parser = json_parser_new();
  if (json_parser_load_from_data(parser, json.data(), static_cast<gssize>(json.size()), nullptr)) {
    JsonNode* root = json_parser_get_root(parser);
    if (root && JSON_NODE_HOLDS_OBJECT(root)) {
      JsonNode* value = json_object_get_member(json_node_get_object(root), name);
      if (value && JSON_NODE_HOLDS_VALUE(value) && json_node_get_value_type(value) == G_TYPE_STRING) {
        text = json_node_get_string(value);
      }
    }
  }
  g_object_unref(parser);
  return text;
}

std::string linkOfPick(const std::string& json) { return pickField(json, "link"); }

}  // namespace selvary
