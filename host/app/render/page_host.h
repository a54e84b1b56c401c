// The hidden page host shared by the program and the preview tool: the web
// view with the bridge bound, the start-up script added and the page opened,
// and the one way to ask it for a picture or a question. Requests wait their
// turn, one at a time on the page, and each gets exactly one answer. The
// engine may be let go while nothing is asked of it and is brought back by
// the next request.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/page_wire.h"
#include "platform/webview.h"

namespace selvary {

// How long the program keeps the engine after the last request: long enough
// for a burst of renders (one per monitor) and the day's link to share one
// start of the engine.
inline constexpr std::chrono::seconds kEngineIdleRelease{5};

// A render without an answer for this long has failed: something in the page
// (a font or a photograph that never loads) hangs, and the page is loaded
// again. Counted from the moment the request reaches the page.
inline constexpr std::chrono::seconds kRenderTimeout{180};
// The same for a question: a script that answers at once unless the page is stuck.
inline constexpr std::chrono::seconds kAskTimeout{30};

// Where a request waits.
enum class Turn {
  // Behind every request asked before it.
  inOrder,
  // Behind every other request, however late it came; of those that give
  // way, only the newest waits, and the one it replaces is answered as
  // superseded. For pictures a person looks at in passing (the window's
  // past days), which must not hold up the desktop's.
  givesWay,
};

// A question's answer: the value of the expression as JSON, or why there is none.
struct PageAnswer {
  std::string json;
  std::string failure;
  bool ok() const { return failure.empty(); }
};

class PageHost {
 public:
  using Finished = std::function<void(const RenderResult&)>;
  using Answered = std::function<void(const PageAnswer&)>;

  // Creates the view (nothing when that fails), binds svDone and svReady,
  // adds the start-up script, lets only the content server's origin load and
  // call the bridge, and opens the page at the server's bound address.
  // `ready` runs on the UI thread each time a loaded page is ready to draw
  // (also when the engine was brought back); it must return at once. UI thread.
  static std::unique_ptr<PageHost> open(const std::string& serverAddress, const std::string& dataDir,
                                        std::function<void()> ready);
  // Requests that still wait get no answer.
  ~PageHost();
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // Asks the page for the picture of `date` at width x height. `finished`
  // runs once, on the UI thread: with the JPEG bytes and the day's link, or
  // with the reason there is none (the page failed or could not take the
  // request, gave no answer within the limit, the web process ended, the page
  // was loaded again, a newer request took its place). While the page loads
  // (or the engine was let go and comes back) requests wait for its ready
  // signal, or for a short while after a load that brought none. `physical`,
  // the screen's size when known, goes to the page with the request. UI
  // thread; returns at once (but a superseded request is answered within the call).
  void render(int width, int height, const std::string& date, Finished finished, Turn turn = Turn::inOrder,
              const std::optional<PhysicalSize>& physical = std::nullopt);

  // Evaluates a script expression in the page, in turn like a render, and
  // hands its value as JSON to `answered` once, on the UI thread; a failure
  // when it throws or the page does not answer. The value must be plain data:
  // a promise does not cross. UI thread; returns at once.
  void ask(const std::string& expression, Answered answered);

  // The daily pick of `date` as the page gives it (window.pick), as JSON;
  // nothing when the page cannot give it. Draws nothing. A question: see ask.
  void pick(const std::string& date, std::function<void(const std::optional<std::string>& json)> finished);

  // The limits of later requests; kRenderTimeout and kAskTimeout until set.
  // For tests, which cannot wait minutes. UI thread.
  void limitRequests(std::chrono::milliseconds render, std::chrono::milliseconds ask);

  // Sees every answer (svDone) the page sends, before it is read; for tools
  // that probe the bridge. UI thread.
  void observeAnswers(std::function<void(const std::string& key, const std::string& dataUrl,
                                         const std::string& link)> observer);

  // Loads the page again; the request on the page fails, those waiting wait
  // for the ready signal that follows. Brings the engine back when it was
  // let go. UI thread.
  void reload();

  // From now on, lets the engine (web and network processes) go once the
  // page is ready and nothing has been asked of it for `idle`; the next
  // request brings it back. Zero: kept for good (the default). UI thread.
  void releaseWhenIdle(std::chrono::milliseconds idle);
  // Whether a web view (and so its engine) exists now. UI thread.
  bool holdsEngine() const;

  // The current view, brought back first when it was let go.
  desktop::WebView& view();

  struct State;

 private:
  explicit PageHost(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// A text field of a pick's JSON ("link", "text", "title", "when"); empty when
// the JSON or the field is missing or the field is not a text.
std::string pickField(const std::string& json, const char* name);
// The "link" text of a pick's JSON; empty when there is none.
std::string linkOfPick(const std::string& json);

}  // namespace selvary
