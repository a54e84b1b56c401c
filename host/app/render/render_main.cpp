// selvary-render: renders wallpapers for given dates and sizes through the
// program's own content server and page host (WebKitGTK), writes them as JPEG
// files and exits. For previewing a content pack and for tests and benchmarks.
#include <chrono>
#include <cstdio>
#include <memory>
#include <map>
#include <string>
#include <variant>

#include "app/render/page_host.h"
#include "app/render/render_options.h"
#include "app/render/spanned.h"
#include "core/json_read.h"
#include "core/page_wire.h"
#include "core/refresh.h"
#include "core/server.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/start.h"
#include "platform/ui_thread.h"

namespace {

using namespace selvary;
using Clock = std::chrono::steady_clock;

// Generous: a first render loads a 10 MB data script and every font.
constexpr std::chrono::seconds kReadyLimit{120};
constexpr std::chrono::seconds kRenderLimit{300};

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "selvary-render: %s\n", text.c_str());
  // Quick exit: the web view's threads are not wound down for a tool that failed.
  desktop::endProcess(1);
}

// Written beside its name and renamed over it: a file that could not be
// written whole never takes the name.
bool writeFile(const std::string& path, const std::string& bytes) {
  std::string ignored;
  return desktop::replaceFile(path, bytes, ignored);
}

class Renderer {
 public:
  explicit Renderer(RenderRequest req) : req_(std::move(req)) {}

  void start(const std::string& serverAddress) {
    // No data folder: the tool leaves no storage or cache behind.
    page_ = PageHost::open(serverAddress, "", [this] { onReady(); });
    if (!page_) fail("could not create the web view");
    timer_ = desktop::runAfter(kReadyLimit, [] { fail("the page did not get ready"); });
  }

 private:
  void onReady() {
    if (ready_) return;
    ready_ = true;
    next();
  }

  void next() {
    desktop::cancelTimer(timer_);
    timer_ = 0;
    if (index_ == req_.jobs.size()) {
      finish();
      return;
    }
    const RenderJob& job = req_.jobs[index_];
    timer_ = desktop::runAfter(kRenderLimit, [] { fail("the render did not finish"); });
    if (req_.timings) page_->view().eval("globalThis.renderTimings = {};");
    started_ = Clock::now();
    page_->render(
        job.width, job.height, job.date, [this](const RenderResult& r) { onDone(r); }, Turn::inOrder, job.physical);
  }

  void onDone(const RenderResult& r) {
    const RenderJob& job = req_.jobs[index_];
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    if (!r.ok()) {
      fail("could not render " + job.date + " at " + std::to_string(job.width) + "x" + std::to_string(job.height) +
           ": " + r.failure);
    }
    if (!writeFile(job.file, r.jpeg)) fail("could not write " + job.file);
    if (!req_.spanned.empty()) pages_[job.date].push_back({{job.width, job.height}, r.jpeg});

    std::string record = "{\"date\":" + jsonString(job.date) + ",\"width\":" + std::to_string(job.width) +
                         ",\"height\":" + std::to_string(job.height) + ",\"file\":" + jsonString(job.file) +
                         ",\"bytes\":" + std::to_string(r.jpeg.size()) + ",\"link\":" + jsonString(r.link) +
                         ",\"ms\":" + std::to_string(ms);
    if (!req_.timings) {
      std::printf("%s\n", job.file.c_str());
      ++index_;
      next();
      return;
    }
    // The page's own steps, if it records them (an empty object otherwise).
    page_->view().evaluate("globalThis.renderTimings ?? null", [this, record](const desktop::WebView::EvalResult& e) {
      report_ += (report_.empty() ? "[\n" : ",\n") + record + ",\"steps\":" + (e.threw ? "null" : e.json) + "}";
      ++index_;
      next();
    });
  }

  void finish() {
    for (const SpannedJob& job : req_.spanned) {
      SpannedPicture picture = composeSpanned(req_.monitors, pages_[job.date]);
      if (!picture.failure.empty()) fail("could not make the picture of the layout: " + picture.failure);
      if (!writeFile(job.file, picture.jpeg)) fail("could not write " + job.file);
      if (!req_.timings) std::printf("%s\n", job.file.c_str());
    }
    if (req_.timings) std::printf("%s\n]\n", report_.empty() ? "[" : report_.c_str());
    desktop::endProcess(0);
  }

  RenderRequest req_;
  std::unique_ptr<PageHost> page_;
  bool ready_ = false;
  size_t index_ = 0;
  desktop::TimerId timer_ = 0;
  Clock::time_point started_;
  std::string report_;
  // With a layout: each date's pages, for the picture that spans it.
  std::map<std::string, PagePictures> pages_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = parseRenderArgs(args, todayIST());
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "selvary-render: %s\n%s", error->c_str(), kRenderUsage);
    return 2;
  }
  RenderRequest req = std::get<RenderRequest>(std::move(parsed));
  if (req.help) {
    std::printf("%s", kRenderUsage);
    return 0;
  }

  desktop::markUiThread();
  std::string noUi;
  if (!desktop::startUi(argc, argv, noUi)) {
    fail("no display. Run it in a desktop session, or under a virtual X server, for example:\n"
         "  xvfb-run -a build/selvary-render --date 2026-12-16 --size 1920x1080 -o preview.jpg");
  }

  ContentServer server;
  if (auto error = server.start()) fail("the content server could not listen: " + *error);

  Renderer renderer(std::move(req));
  renderer.start(server.address());
  desktop::runLoop();
  return 0;
}
