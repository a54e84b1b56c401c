/*
 * Opens the link of one day's quote without a running Selvary: it serves the content itself, loads
 * the page in a web view and asks it for that day's pick. The answer's callback fills in the
 * result and quits the UI loop; a timer quits it if no answer comes in time. The result then
 * becomes the exit code.
 */
#include "app/commands/listen_alone.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/render/page_host.h"
#include "app/commands/command_loop.h"
#include "core/server.h"
#include "platform/open_link.h"
#include "platform/start.h"
#include "platform/ui_thread.h"

namespace selvary {
namespace {

// A first page load reads the whole quote data and every font.
constexpr std::chrono::seconds kAnswerLimit{60};

// Starts out as the result of a timeout, so the timer has only to quit the loop.
struct Run {
  std::string date;
  int code = 1;
  std::string problem = "the page did not answer in time";
};

void say(const std::string& line) { std::fprintf(stderr, "selvary: %s\n", line.c_str()); }

}  // namespace

int listenAlone(const std::string& date, int& argc, char**& argv) {
  std::string noUi;
  if (!desktop::startUi(argc, argv, noUi)) {
    say("Selvary is not running and there is no display to find the quote\u2019s link with.");
    return 1;
  }
  ContentServer server;
  if (auto error = server.start()) {
    say("could not start: " + *error);
    return 1;
  }
  Run run{date};
  std::unique_ptr<PageHost> page;
  bool asked = false;
  // No data folder: this start leaves no web storage or cache behind.
  page = PageHost::open(server.address(), "", [&] {
    // Keeps a repeated callback from asking for the pick, and opening the link, twice.
    if (asked) return;
    asked = true;
    page->pick(run.date, [&](const std::optional<std::string>& json) {
      std::string link = json ? linkOfPick(*json) : "";
      bool opened = false;
      hearLink(link, [&](const std::string& l) {
        desktop::openLink(l);
        opened = true;
      });
      // hearLink calls back before it returns, and not at all for an empty link, so `opened` is
      // settled by now.
      run.code = opened ? 0 : 1;
      run.problem = opened ? "" : "the quote of " + run.date + " has no link to open";
      desktop::quitLoop();
    });
  });
  if (!page) {
    say("could not create the web view");
    return 1;
  }
  desktop::TimerId timer = desktop::runAfter(kAnswerLimit, [&timer] {
    // Keeps cancelTimer below from getting the id of a timer that has already fired.
    timer = 0;
    desktop::quitLoop();
  });
  desktop::runLoop();
  desktop::cancelTimer(timer);
  if (run.code != 0) say(run.problem);
  return run.code;
}

}  // namespace selvary
