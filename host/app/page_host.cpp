#include "app/page_host.h"

#include <json-glib/json-glib.h>

#include "app/bridge.h"
#include "app/render_options.h"

namespace selvary {

namespace {

constexpr const char* kRefused = "the page could not take the request (it is not loaded)";
constexpr const char* kProcessGone = "the web process ended during the render";
constexpr const char* kReloaded = "the page was loaded again during the render";
constexpr const char* kBusy = "another render is under way";

}  // namespace

struct PageHost::State {
  std::unique_ptr<desktop::WebView> view;
  std::function<void()> ready;
  // The render under way: its number, the key it must answer with and who
  // waits for it. One at a time: svDone carries no request number.
  unsigned long long number = 0;
  std::string expectedKey;
  Finished finished;
  std::function<void(const std::string&, const std::string&, const std::string&)> observer;

  // Hands the outcome to the render under way, if it is still `render`.
  void settle(unsigned long long render, const RenderResult& result) {
    if (!finished || render != number) return;
    Finished f = std::move(finished);
    finished = nullptr;
    f(result);
  }
};

std::unique_ptr<PageHost> PageHost::open(const std::string& serverAddress, const std::string& dataDir,
                                         std::function<void()> ready) {
  desktop::WebViewSettings settings;
  settings.dataDir = dataDir;
  auto state = std::make_shared<State>();
  state->view = desktop::WebView::create(settings);
  if (!state->view) return nullptr;
  state->ready = std::move(ready);

  // The view belongs to the state: its callbacks hold the state weakly.
  std::weak_ptr<State> weak = state;
  desktop::WebView& view = *state->view;
  view.bind("svDone", 3, [weak](const std::vector<std::string>& a) {
    auto s = weak.lock();
    if (!s) return std::string();
    if (s->observer) s->observer(a[0], a[1], a[2]);
    if (s->finished) s->settle(s->number, readAnswer(s->expectedKey, a[0], a[1], a[2]));
    return std::string();
  });
  view.bind("svReady", 0, [weak](const std::vector<std::string>&) {
    if (auto s = weak.lock(); s && s->ready) s->ready();
    return std::string();
  });
  view.addStartScript(startScript());
  // svDone writes files: only the program's own page may reach it.
  view.restrictTo(pageOrigin(serverAddress));
  view.onProcessGone([weak] {
    auto s = weak.lock();
    if (!s) return;
    s->settle(s->number, RenderResult::failed(kProcessGone));
    s->view->reload();
  });
  view.navigate(pageAddress(serverAddress));
  return std::unique_ptr<PageHost>(new PageHost(std::move(state)));
}

PageHost::PageHost(std::shared_ptr<State> state) : state_(std::move(state)) {}

PageHost::~PageHost() = default;

desktop::WebView& PageHost::view() { return *state_->view; }

void PageHost::render(int width, int height, const std::string& date, Finished finished) {
  if (state_->finished) {
    finished(RenderResult::failed(kBusy));
    return;
  }
  unsigned long long number = ++state_->number;
  state_->expectedKey = renderKey(date, width, height);
  state_->finished = std::move(finished);
  std::weak_ptr<State> weak = state_;
  state_->view->evaluate(runScript(width, height, date), [weak, number](const desktop::WebView::EvalResult& r) {
    // svRun returns a promise, which does not cross: only a throw (no svRun
    // in the document, while a page loads) means no answer will come.
    if (auto s = weak.lock(); s && r.threw) s->settle(number, RenderResult::failed(kRefused));
  });
}

void PageHost::pick(const std::string& date, std::function<void(const std::optional<std::string>& json)> finished) {
  std::string script = "window.pick(" + jsonString(date) + ")";
  state_->view->evaluate(script, [finished = std::move(finished)](const desktop::WebView::EvalResult& r) {
    finished(r.threw ? std::nullopt : std::optional<std::string>(r.json));
  });
}

void PageHost::observeAnswers(
    std::function<void(const std::string& key, const std::string& dataUrl, const std::string& link)> observer) {
  state_->observer = std::move(observer);
}

void PageHost::reload() {
  state_->settle(state_->number, RenderResult::failed(kReloaded));
  state_->view->reload();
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
