// The hidden page host shared by the program and the preview tool: the web
// view with the bridge bound, the start-up script added and the page opened,
// and the one way to ask it for a picture.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/page_wire.h"
#include "platform/linux/webview.h"

namespace selvary {

class PageHost {
 public:
  using Finished = std::function<void(const RenderResult&)>;

  // Creates the view (nothing when that fails), binds svDone and svReady,
  // adds the start-up script, lets only the content server's origin load and
  // call the bridge, and opens the page at the server's bound address.
  // `ready` runs on the UI thread each time a loaded page is ready to draw;
  // it must return at once. UI thread.
  static std::unique_ptr<PageHost> open(const std::string& serverAddress, const std::string& dataDir,
                                        std::function<void()> ready);
  ~PageHost();
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // Asks the page for the picture of `date` at width x height. `finished`
  // runs once, on the UI thread: with the JPEG bytes and the day's link, or
  // with the reason there is none (the page failed or could not take the
  // request, the web process ended, the page was loaded again, another
  // render was under way). UI thread; returns at once.
  void render(int width, int height, const std::string& date, Finished finished);

  // The daily pick of `date` as the page gives it (window.pick), as JSON;
  // nothing when the page cannot give it. Draws nothing. `finished` runs
  // once, on the UI thread. UI thread; returns at once.
  void pick(const std::string& date, std::function<void(const std::optional<std::string>& json)> finished);

  // Sees every answer (svDone) the page sends, before it is read; for tools
  // that probe the bridge. UI thread.
  void observeAnswers(std::function<void(const std::string& key, const std::string& dataUrl,
                                         const std::string& link)> observer);

  // Loads the page again; a render under way fails. UI thread.
  void reload();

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
