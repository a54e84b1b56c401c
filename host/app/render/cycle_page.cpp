/*
 * Carries the cycle's render and link requests to the UI thread and their answers away from it
 * again, each on a new thread.
 */
#include "app/render/cycle_page.h"

#include <thread>

#include "core/physical_size.h"
#include "platform/screen.h"
#include "platform/ui_thread.h"

namespace selvary {

namespace {

// Nothing joins the thread, so `fn` must own what it uses; the callers capture copies of the
// callback and the answer.
template <typename F>
void onTaskOfItsOwn(F fn) {
  std::thread(std::move(fn)).detach();
}

}  // namespace

void usePage(CycleOps& ops, const std::unique_ptr<PageHost>& page) {
  // Points at the owner, not at the page host in it, so each request sees whichever host is there
  // when its turn on the UI thread comes.
  const std::unique_ptr<PageHost>* host = &page;
  ops.render = [host](int width, int height, const std::string& date,
                      std::function<void(const RenderResult&)> finished) {
    desktop::dispatch([host, width, height, date, finished = std::move(finished)] {
      auto handOver = [finished](const RenderResult& r) { onTaskOfItsOwn([finished, r] { finished(r); }); };
      if (!*host) {
        // This failure takes the same way out as a real answer, so `finished` does not run on the
        // UI thread here either.
        handOver(RenderResult::failed("the page is not open"));
        return;
      }
      // The cycle draws a page per pixel size; the first monitor of that
      // size that knows its physical size lends it to the listen code.
      (*host)->render(width, height, date, handOver, Turn::inOrder,
                      physicalSizeFor(desktop::monitors(), width, height));
    });
  };
  // A pick waits in order behind renders already asked for; without a pick the link is empty.
  ops.link = [host](const std::string& date, std::function<void(const std::string&)> finished) {
    desktop::dispatch([host, date, finished = std::move(finished)] {
      auto handOver = [finished](const std::string& link) { onTaskOfItsOwn([finished, link] { finished(link); }); };
      if (!*host) {
        handOver("");
        return;
      }
      (*host)->pick(date, [handOver](const std::optional<std::string>& json) { handOver(json ? linkOfPick(*json) : ""); });
    });
  };
}

}  // namespace selvary
