#include "app/render/page_host.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include "app/render/bridge.h"
#include "app/render/render_options.h"
#include "app/render/render_trace.h"
#include "core/json_read.h"
#include "platform/memory.h"
#include "platform/ui_thread.h"

namespace selvary {

namespace {

using std::chrono::milliseconds;

constexpr const char* kRefused = "the page could not take the request (it is not loaded)";
constexpr const char* kThrew = "the page could not answer (the script failed)";
constexpr const char* kProcessGone = "the web process ended before the page answered";
constexpr const char* kReloaded = "the page was loaded again before it answered";
constexpr const char* kSuperseded = "a newer request took its place";
constexpr const char* kNoEngine = "the web view could not be made again";
constexpr const char* kNotStarted = "the web engine did not start (its web process ended before the page was up)";

// Requests wait this long for a starting page's ready signal; after a load
// that brought none (a broken page), only a moment more, then they go to the
// page as it is and fail there with their own reason.
constexpr milliseconds kReadyLimit{60'000};
constexpr milliseconds kReadyAfterLoad{1'500};

std::string noAnswerWithin(milliseconds limit) {
  std::string span = limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s"
                                                : std::to_string(limit.count()) + " ms";
  return "the page gave no answer within " + span + "; it is loaded again";
}

// One request to the page: a render (answered through svDone) or a question
// (answered by the evaluation itself).
struct Request {
  unsigned long long number = 0;
  std::string script;
  std::string key;  // a render's: the key its answer must carry
  milliseconds limit{};
  PageHost::Finished rendered;
  PageHost::Answered answered;

  void fail(const std::string& reason) {
    if (rendered) rendered(RenderResult::failed(reason));
    else answered({"", reason});
  }
};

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
  // The host is gone; nothing more goes to the page.
  bool closed = false;
  // One request on the page at a time: svDone carries no request number.
  std::optional<Request> current;
  std::deque<Request> waiting;
  // The one request that gives way, if any.
  std::optional<Request> yielding;
  unsigned long long lastNumber = 0;
  milliseconds renderLimit = kRenderTimeout;
  milliseconds askLimit = kAskTimeout;
  std::function<void(const std::string&, const std::string&, const std::string&)> observer;
  milliseconds releaseAfter{0};
  desktop::TimerId readyTimer = 0;
  desktop::TimerId idleTimer = 0;
  desktop::TimerId limitTimer = 0;

  bool busy() const { return current || !waiting.empty() || yielding; }
};

namespace {

using StatePtr = std::shared_ptr<PageHost::State>;
using Step = void (*)(const StatePtr&);

void stopTimer(desktop::TimerId& id) {
  desktop::cancelTimer(id);
  id = 0;
}

// A one-shot timer that holds the state weakly; `step` clears its id.
desktop::TimerId after(milliseconds delay, const StatePtr& s, Step step) {
  std::weak_ptr<PageHost::State> weak = s;
  return desktop::runAfter(delay, [weak, step] {
    if (auto st = weak.lock()) step(st);
  });
}

void armIdle(const StatePtr& s);
void loadAgain(const StatePtr& s);
void onIdle(const StatePtr& s);
void failAll(const StatePtr& s, const char* reason);

// Takes the request on the page off it, if it is still request `number` (any
// when zero): its answer came or it failed.
std::optional<Request> takeCurrent(const StatePtr& s, unsigned long long number = 0) {
  if (!s->current || (number != 0 && s->current->number != number)) return std::nullopt;
  stopTimer(s->limitTimer);
  std::optional<Request> r = std::move(s->current);
  s->current.reset();
  return r;
}

void onLimit(const StatePtr& s, unsigned long long number) {
  s->limitTimer = 0;
  std::optional<Request> r = takeCurrent(s, number);
  if (!r) return;
  // Whatever hangs in the page hangs for every later request too.
  loadAgain(s);
  r->fail(noAnswerWithin(r->limit));
}

void next(const StatePtr& s);

void finishRender(const StatePtr& s, unsigned long long number, const RenderResult& result) {
  std::optional<Request> r = takeCurrent(s, number);
  if (!r) return;
  r->rendered(result);
  next(s);
}

void finishAsk(const StatePtr& s, unsigned long long number, const PageAnswer& answer) {
  std::optional<Request> r = takeCurrent(s, number);
  if (!r) return;
  r->answered(answer);
  next(s);
}

// Sends the next request to the page when it answers and holds none.
void next(const StatePtr& s) {
  if (s->closed || !s->view || !s->answering || s->current) return;
  if (!s->waiting.empty()) {
    s->current = std::move(s->waiting.front());
    s->waiting.pop_front();
  } else if (s->yielding) {
    s->current = std::move(s->yielding);
    s->yielding.reset();
  } else {
    armIdle(s);
    return;
  }
  Request& r = *s->current;
  const unsigned long long number = r.number;
  std::weak_ptr<PageHost::State> weak = s;
  s->limitTimer = desktop::runAfter(r.limit, [weak, number] {
    if (auto st = weak.lock()) onLimit(st, number);
  });
  if (r.rendered) {
    s->view->evaluate(r.script, [weak, number](const desktop::WebView::EvalResult& e) {
      // svRun returns a promise, which does not cross: only a throw (no svRun
      // in the document, while a page loads) means no answer will come.
      if (auto st = weak.lock(); st && e.threw) finishRender(st, number, RenderResult::failed(kRefused));
    });
  } else {
    s->view->evaluate(r.script, [weak, number](const desktop::WebView::EvalResult& e) {
      if (auto st = weak.lock()) finishAsk(st, number, e.threw ? PageAnswer{"", kThrew} : PageAnswer{e.json, ""});
    });
  }
}

void onReadyLimit(const StatePtr& s) {
  s->readyTimer = 0;
  if (!s->view || s->answering) return;
  s->answering = true;
  next(s);
}

void onReady(const StatePtr& s) {
  stopTimer(s->readyTimer);
  s->answering = true;
  next(s);
  if (s->ready) s->ready();
  armIdle(s);
}

// The page loads (again): requests wait for its ready signal.
void awaitReady(const StatePtr& s) {
  s->answering = false;
  stopTimer(s->idleTimer);
  stopTimer(s->readyTimer);
  s->readyTimer = after(kReadyLimit, s, onReadyLimit);
}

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
    if (st->current && st->current->rendered) {
      finishRender(st, st->current->number, readAnswer(st->current->key, a[0], a[1], a[2]));
    }
    return std::string();
  });
  view.bind("svReady", 0, [weak](const std::vector<std::string>&) {
    if (auto st = weak.lock()) onReady(st);
    return std::string();
  });
  traceRenders(view);
  view.addStartScript(startScript());
  // svDone writes files: only the program's own page may reach it.
  view.restrictTo(pageOrigin(s->serverAddress));
  view.onLoaded([weak] {
    auto st = weak.lock();
    if (!st || st->answering) return;
    // A page that loaded without a ready signal gets a moment more.
    stopTimer(st->readyTimer);
    st->readyTimer = after(kReadyAfterLoad, st, onReadyLimit);
  });
  view.onProcessGone([weak] {
    auto st = weak.lock();
    if (!st) return;
    if (!st->answering) {
      // Gone before its page was up: an engine that does not start (a
      // broken driver or library) would only do so again, many times a
      // second, and what waits would wait for ever. It fails, the engine
      // goes, and the next request (the cycle's minute tick at the latest)
      // tries once more.
      stopTimer(st->readyTimer);
      st->lost = true;
      stopTimer(st->idleTimer);
      st->idleTimer = after(milliseconds(0), st, onIdle);
      failAll(st, kNotStarted);
      return;
    }
    bool wanted = st->busy();
    std::optional<Request> cut = takeCurrent(st);
    if (wanted || st->releaseAfter.count() == 0) {
      loadAgain(st);
    } else {
      // Gone while nothing was asked of it: the rest of the engine goes too
      // (not from within its own signal), and the next request brings it back.
      st->answering = false;
      st->lost = true;
      stopTimer(st->idleTimer);
      st->idleTimer = after(milliseconds(0), st, onIdle);
    }
    if (cut) cut->fail(kProcessGone);
  });
  awaitReady(s);
  view.navigate(pageAddress(s->serverAddress));
  return true;
}

// Fails every request: there is no page to take them.
void failAll(const StatePtr& s, const char* reason) {
  std::vector<Request> all;
  if (auto r = takeCurrent(s)) all.push_back(std::move(*r));
  for (Request& r : s->waiting) all.push_back(std::move(r));
  s->waiting.clear();
  if (s->yielding) all.push_back(std::move(*s->yielding));
  s->yielding.reset();
  for (Request& r : all) r.fail(reason);
}

bool haveEngine(const StatePtr& s) {
  stopTimer(s->idleTimer);
  if (s->view && s->lost) loadAgain(s);
  if (s->view) return true;
  if (startEngine(s)) return true;
  failAll(s, kNoEngine);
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
  desktop::returnFreedMemory();
}

void onIdle(const StatePtr& s) {
  s->idleTimer = 0;
  if (s->view && (s->answering || s->lost) && !s->busy()) release(s);
}

void armIdle(const StatePtr& s) {
  stopTimer(s->idleTimer);
  if (s->releaseAfter.count() <= 0 || !s->view || !s->answering || s->busy()) return;
  s->idleTimer = after(s->releaseAfter, s, onIdle);
}

void enqueue(const StatePtr& s, Request r, Turn turn) {
  r.number = ++s->lastNumber;
  if (turn == Turn::inOrder) {
    s->waiting.push_back(std::move(r));
  } else {
    std::optional<Request> replaced = std::move(s->yielding);
    s->yielding = std::move(r);
    if (replaced) replaced->fail(kSuperseded);
  }
  if (haveEngine(s)) next(s);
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
  state_->closed = true;
  stopTimer(state_->readyTimer);
  stopTimer(state_->idleTimer);
  stopTimer(state_->limitTimer);
}

desktop::WebView& PageHost::view() {
  // Only a missing engine is started: a look at the live view keeps the
  // idle timer running.
  if ((!state_->view || state_->lost) && !haveEngine(state_)) {
    std::fprintf(stderr, "selvary: %s\n", kNoEngine);
    std::abort();
  }
  return *state_->view;
}

bool PageHost::holdsEngine() const { return state_->view != nullptr; }

void PageHost::releaseWhenIdle(std::chrono::milliseconds idle) {
  state_->releaseAfter = idle;
  armIdle(state_);
}

void PageHost::limitRequests(std::chrono::milliseconds render, std::chrono::milliseconds ask) {
  state_->renderLimit = render;
  state_->askLimit = ask;
}

void PageHost::render(int width, int height, const std::string& date, Finished finished, Turn turn,
                      const std::optional<PhysicalSize>& physical) {
  Request r;
  r.script = runScript(width, height, date, physical);
  r.key = renderKey(date, width, height);
  r.limit = state_->renderLimit;
  r.rendered = std::move(finished);
  enqueue(state_, std::move(r), turn);
}

void PageHost::ask(const std::string& expression, Answered answered) {
  Request r;
  r.script = expression;
  r.limit = state_->askLimit;
  r.answered = std::move(answered);
  enqueue(state_, std::move(r), Turn::inOrder);
}

void PageHost::pick(const std::string& date, std::function<void(const std::optional<std::string>& json)> finished) {
  ask("window.pick(" + jsonString(date) + ")", [finished = std::move(finished)](const PageAnswer& a) {
    finished(a.ok() ? std::optional<std::string>(a.json) : std::nullopt);
  });
}

void PageHost::observeAnswers(
    std::function<void(const std::string& key, const std::string& dataUrl, const std::string& link)> observer) {
  state_->observer = std::move(observer);
}

void PageHost::reload() {
  std::optional<Request> cut = takeCurrent(state_);
  loadAgain(state_);
  if (cut) cut->fail(kReloaded);
}

std::string pickField(const std::string& json, const char* name) { return jsonTextMember(json, name); }

std::string linkOfPick(const std::string& json) { return pickField(json, "link"); }

}  // namespace selvary
