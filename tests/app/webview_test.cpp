// The page host driven in a real WebKitGTK view (needs an X display; the make
// target starts Xvfb): bindings and their promises, the start-up script of the
// bridge, renders and the daily pick through the page host, the order in
// which requests take their turn, a render that never answers (from the
// window and from the refresh cycle), dispatch order, the origin check, the
// recovery after the web process dies, and the wallpaper set from the refresh
// cycle's threads. Pages come from the content server over a real socket.
#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/render/cycle_page.h"
#include "app/render/page_host.h"
#include "app/render/ui_wallpaper.h"
#include "app/ui/window_page.h"
#include "core/page_wire.h"
#include "core/refresh.h"
#include "core/server.h"
#include "platform/ui_thread.h"
#include "platform/webview.h"

namespace selvary {
namespace {

using desktop::WebView;

// Runs the UI loop until `done` holds or the time is up.
bool spinUntil(const std::function<bool()>& done, int ms = 20000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

void spinFor(int ms) {
  spinUntil([] { return false; }, ms);
}

// A page in the form of the real one: data, then the application, which set
// window.SV, window.render and window.pick. The date chooses the outcome.
constexpr std::string_view kBridgePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
    "<script src=\"data.js\"></script><script src=\"app.js\"></script></body></html>";
constexpr std::string_view kBridgeData = "window.SV = {n: 1};";
constexpr std::string_view kBridgeApp = R"js(
window.render = async function (w, h, date) {
  if (date === 'reject') throw new Error('photo');
  // A load that never ends: for one date, or for every render until the page
  // is loaded again.
  if (date === 'hang' || window.hangRenders) return new Promise(function () {});
  // A JPEG's opening markers, then the request.
  return 'data:image/jpeg;base64,' + btoa('\xFF\xD8\xFF' + w + 'x' + h + ' ' + date);
};
window.pick = function (date) {
  if (date === 'pickthrows') throw new Error('no day');
  if (date === 'nolink') return {link: ''};
  if (date === 'nopick') return undefined;
  return {md: '12-16', i: 3, link: 'https://talks.example/t/7#t=42'};
};
)js";

const TreeFile kBridgeTree[] = {
    {"app.js", kBridgeApp},
    {"data.js", kBridgeData},
    {"index.html", kBridgePage},
};

// A plain page without the application: svRun exists, window.render does not.
const TreeFile kBareTree[] = {
    {"index.html", "<!DOCTYPE html><html><body>bare</body></html>"},
};

class PageHostTest : public ::testing::Test {
 protected:
  void openBridgePage(std::span<const TreeFile> tree = kBridgeTree) {
    server = std::make_unique<ContentServer>(tree);
    ASSERT_FALSE(server->start().has_value());
    host = PageHost::open(server->address(), "", [this] {
      ++readies;
      if (onReady) onReady();
    });
    ASSERT_NE(host, nullptr);
  }

  // Starts a render; its results are appended to `into`.
  void start(int w, int h, const std::string& date, std::vector<RenderResult>& into) {
    host->render(w, h, date, [&into](const RenderResult& r) { into.push_back(r); });
  }

  RenderResult ask(int w, int h, const std::string& date) {
    std::vector<RenderResult> got;
    start(w, h, date, got);
    EXPECT_TRUE(spinUntil([&] { return !got.empty(); })) << date;
    spinFor(100);
    EXPECT_EQ(got.size(), 1u) << "one result per render";
    return got.empty() ? RenderResult::failed("no result") : got.front();
  }

  std::unique_ptr<ContentServer> server;
  std::unique_ptr<PageHost> host;
  int readies = 0;
  std::function<void()> onReady;
};

TEST_F(PageHostTest, ReadyOnceThenEveryRenderEndsInOneResult) {
  openBridgePage();
  ASSERT_TRUE(spinUntil([&] { return readies > 0; }));
  spinFor(700);  // several more polls would have come by now
  EXPECT_EQ(readies, 1);

  RenderResult a = ask(1920, 1080, "2026-12-16");
  EXPECT_EQ(a.failure, "");
  EXPECT_EQ(a.key, "2026-12-16|1920x1080");
  EXPECT_EQ(a.jpeg, "\xFF\xD8\xFF" "1920x1080 2026-12-16");
  EXPECT_EQ(a.link, "https://talks.example/t/7#t=42");

  struct Case {
    std::string date;
    std::string link, failure;
  } cases[] = {
      {"nolink", "", ""},
      {"nopick", "", ""},  // no pick: no link, the picture still counts
      {"reject", "", "the page could not draw the picture"},
      {"pickthrows", "", "the page could not draw the picture"},
  };
  for (const Case& c : cases) {
    RenderResult r = ask(800, 600, c.date);
    EXPECT_EQ(r.failure, c.failure) << c.date;
    EXPECT_EQ(r.link, c.link) << c.date;
    EXPECT_EQ(r.ok() ? r.key : "", c.failure.empty() ? c.date + "|800x600" : "") << c.date;
    EXPECT_EQ(r.ok() ? r.jpeg : "", c.failure.empty() ? "\xFF\xD8\xFF" "800x600 " + c.date : "") << c.date;
  }
}

TEST_F(PageHostTest, PickGivesTheDaysJsonWithoutDrawing) {
  openBridgePage();
  ASSERT_TRUE(spinUntil([&] { return readies > 0; }));
  struct Case {
    std::string date;
    std::optional<std::string> link;  // nothing: the page gives no pick
  } cases[] = {
      {"2026-12-16", "https://talks.example/t/7#t=42"},
      {"nolink", ""},
      {"nopick", ""},
      {"pickthrows", std::nullopt},
  };
  for (const Case& c : cases) {
    bool done = false;
    std::optional<std::string> json;
    host->pick(c.date, [&](const std::optional<std::string>& j) {
      json = j;
      done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; })) << c.date;
    ASSERT_EQ(json.has_value(), c.link.has_value()) << c.date;
    if (json) EXPECT_EQ(linkOfPick(*json), *c.link) << c.date << ": " << *json;
  }
  std::optional<std::string> json;
  host->pick("2026-12-16", [&](const std::optional<std::string>& j) { json = j; });
  ASSERT_TRUE(spinUntil([&] { return json.has_value(); }));
  EXPECT_EQ(*json, R"({"md":"12-16","i":3,"link":"https://talks.example/t/7#t=42"})");
}

TEST(LinkOfPick, OnlyATextLink) {
  struct Case {
    const char* json;
    const char* link;
  } cases[] = {
      {R"({"link":"https://a.example/x"})", "https://a.example/x"},
      {R"({"id":4,"link":"https://a.example/\u00e9"})", "https://a.example/\xC3\xA9"},
      {R"({"link":5})", ""},
      {R"({"link":null})", ""},
      {R"({"link":{"href":"x"}})", ""},
      {R"({})", ""},
      {"null", ""},
      {R"(["https://a.example/x"])", ""},
      {"not json", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(linkOfPick(c.json), c.link) << c.json;
}

TEST_F(PageHostTest, PageWithoutTheApplicationNeverReadyAndFails) {
  openBridgePage(kBareTree);
  // Loaded, with the bridge's svRun in it.
  ASSERT_TRUE(spinUntil([&] {
    std::string state;
    host->view().evaluate("document.readyState + ' ' + typeof window.svRun",
                          [&state](const WebView::EvalResult& r) { state = r.json; });
    spinUntil([&] { return !state.empty(); });
    return state == "\"complete function\"";
  }));
  spinFor(1000);  // several polls for the application would have come by now
  EXPECT_EQ(readies, 0);
  EXPECT_EQ(ask(1920, 1080, "2026-12-16").failure, "the page could not draw the picture");
}

TEST_F(PageHostTest, RenderBeforeAnyDocumentEndsInOneResult) {
  openBridgePage();
  // Straight after the navigation started: the document that answers the
  // evaluation may still be the empty first one, without svRun. Whichever
  // document took it, exactly one result comes.
  RenderResult r = ask(10, 10, "2026-12-16");
  if (r.ok()) {
    EXPECT_EQ(r.key, "2026-12-16|10x10");
    EXPECT_EQ(r.jpeg, "\xFF\xD8\xFF" "10x10 2026-12-16");
  } else {
    EXPECT_EQ(r.failure, "the page could not take the request (it is not loaded)");
  }
}

// A render whose promise never settles (a font or photograph that never
// loads) holds the page until it is loaded again; what waits behind it then
// takes its turn.
TEST_F(PageHostTest, RenderThatNeverAnswersEndsWhenThePageIsLoadedAgain) {
  openBridgePage();
  ASSERT_TRUE(spinUntil([&] { return readies == 1; }));
  std::vector<RenderResult> hung, behind;
  start(640, 480, "hang", hung);
  start(640, 480, "2026-12-17", behind);
  spinFor(1000);
  EXPECT_TRUE(hung.empty());
  EXPECT_TRUE(behind.empty());

  host->reload();
  ASSERT_EQ(hung.size(), 1u);
  EXPECT_EQ(hung[0].failure, "the page was loaded again before it answered");
  ASSERT_TRUE(spinUntil([&] { return !behind.empty(); }));
  EXPECT_EQ(readies, 2);
  EXPECT_EQ(behind[0].key, "2026-12-17|640x480");
  spinFor(100);
  EXPECT_EQ(hung.size(), 1u);
  EXPECT_EQ(behind.size(), 1u);
}

// One request on the page at a time, in the order asked; a request that gives
// way waits behind every other, and only the newest of those waits.
TEST_F(PageHostTest, RequestsTakeTurnsAndOnlyTheNewestThatGivesWayWaits) {
  openBridgePage();
  ASSERT_TRUE(spinUntil([&] { return readies == 1; }));
  std::vector<std::string> answers;
  auto render = [&](const std::string& name, const std::string& date, Turn turn) {
    host->render(
        640, 480, date, [&answers, name](const RenderResult& r) { answers.push_back(name + " " + (r.ok() ? r.key : r.failure)); },
        turn);
  };
  render("W0", "2026-12-10", Turn::givesWay);  // the page is free: drawn at once
  render("W1", "2026-12-11", Turn::givesWay);
  render("A", "2026-12-12", Turn::inOrder);
  render("W2", "2026-12-13", Turn::givesWay);  // takes W1's place
  host->pick("nolink", [&](const std::optional<std::string>& json) { answers.push_back("P " + json.value_or("none")); });
  render("B", "2026-12-14", Turn::inOrder);
  EXPECT_EQ(answers, std::vector<std::string>{"W1 a newer request took its place"});
  ASSERT_TRUE(spinUntil([&] { return answers.size() == 6; }));
  spinFor(300);
  EXPECT_EQ(answers, (std::vector<std::string>{"W1 a newer request took its place", "W0 2026-12-10|640x480",
                                               "A 2026-12-12|640x480", R"(P {"link":""})", "B 2026-12-14|640x480",
                                               "W2 2026-12-13|640x480"}));
}

// What the refresh cycle did, recorded from the threads its answers come on.
struct CycleRecord {
  std::mutex lock;
  std::vector<std::string> wallpapers;
  std::vector<std::string> logged;
  std::vector<std::string> seen(std::vector<std::string> CycleRecord::*list) {
    std::lock_guard g(lock);
    return this->*list;
  }
};

// The refresh cycle as the program wires it to the page host, with stand-ins
// for the desktop: a setter that records, a fixed screen, clock and data
// folder. Its answers run on detached threads, as in the program, so a cycle
// lives to the end of the test program.
Cycle& wiredCycle(const std::unique_ptr<PageHost>& host, const std::shared_ptr<CycleRecord>& record) {
  static std::deque<std::unique_ptr<Cycle>> cycles;
  const std::string folder = std::string(SELVARY_TEST_HOMES) + "/page-host-" + std::to_string(getpid()) + "-" +
                             std::to_string(cycles.size()) + "/Venrald Selvary";
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
  CycleOps ops;
  usePage(ops, host);
  ops.setWallpaper = [record](const std::string& path) {
    std::lock_guard g(record->lock);
    record->wallpapers.push_back(path);
    return Applied{};
  };
  ops.screen = [] { return Screen{800, 600}; };
  ops.now = [] { return std::time_t{1796083200}; };  // 2026-12-01 in India
  ops.home = [folder] {
    std::filesystem::create_directories(folder);
    return folder;
  };
  ops.log = [record](const std::string& text) {
    std::lock_guard g(record->lock);
    record->logged.push_back(text);
  };
  cycles.push_back(std::make_unique<Cycle>(std::move(ops)));
  return *cycles.back();
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr std::chrono::milliseconds kShortLimit{1500};

// A past day's picture in the window never comes: it fails at its limit, the
// page is loaded again, and the cycle's picture, asked for meanwhile, waited
// behind it and comes.
TEST_F(PageHostTest, WindowRenderThatNeverAnswersFailsAtItsLimitAndTheCyclesPictureFollows) {
  openBridgePage();
  host->limitRequests(kShortLimit, kShortLimit);
  ASSERT_TRUE(spinUntil([&] { return readies == 1; }));
  auto record = std::make_shared<CycleRecord>();
  Cycle& cycle = wiredCycle(host, record);
  QuoteWindowOps window;
  useWindowPage(window, host);

  std::vector<std::string> drawn;
  window.render("hang", 640, 480, [&](const std::string& jpeg) { drawn.push_back(jpeg); });
  cycle.check(true);
  ASSERT_TRUE(spinUntil([&] { return !record->seen(&CycleRecord::wallpapers).empty(); }));
  EXPECT_EQ(drawn, std::vector<std::string>{""});  // failed, and before the cycle's picture
  EXPECT_EQ(readies, 2);
  std::vector<std::string> wallpapers = record->seen(&CycleRecord::wallpapers);
  ASSERT_EQ(wallpapers.size(), 1u);
  EXPECT_EQ(fileText(wallpapers[0]), "\xFF\xD8\xFF" "800x600 2026-12-01");
  EXPECT_EQ(record->seen(&CycleRecord::logged), std::vector<std::string>{});
}

// The cycle's own render never comes: it fails at its limit with that reason,
// the page is loaded again, and its ready signal brings the next picture.
TEST_F(PageHostTest, CycleRenderThatNeverAnswersFailsAtItsLimitAndTheNextPictureComes) {
  openBridgePage();
  host->limitRequests(kShortLimit, kShortLimit);
  ASSERT_TRUE(spinUntil([&] { return readies == 1; }));
  auto record = std::make_shared<CycleRecord>();
  Cycle& cycle = wiredCycle(host, record);
  std::vector<std::thread> tasks;
  onReady = [&] { tasks.emplace_back([&cycle] { cycle.ready(); }); };
  std::optional<PageAnswer> set;
  host->ask("window.hangRenders = true", [&](const PageAnswer& a) { set = a; });
  ASSERT_TRUE(spinUntil([&] { return set.has_value(); }));
  EXPECT_EQ(set->json, "true");

  cycle.check(false);
  ASSERT_TRUE(spinUntil([&] { return !record->seen(&CycleRecord::wallpapers).empty(); }));
  EXPECT_EQ(record->seen(&CycleRecord::logged),
            std::vector<std::string>{"no picture was drawn: the page gave no answer within 1500 ms; it is loaded again"});
  EXPECT_EQ(readies, 2);
  EXPECT_EQ(fileText(record->seen(&CycleRecord::wallpapers)[0]), "\xFF\xD8\xFF" "800x600 2026-12-01");
  for (std::thread& t : tasks) t.join();
}

TEST_F(PageHostTest, WebProcessDeathFailsTheRenderAndReloadsWithBridgeIntact) {
  openBridgePage();
  ASSERT_TRUE(spinUntil([&] { return readies == 1; }));
  std::vector<RenderResult> cut, behind;
  start(640, 480, "hang", cut);
  start(640, 480, "2026-12-17", behind);
  spinFor(300);
  host->view().terminateWebProcess();
  ASSERT_TRUE(spinUntil([&] { return !cut.empty(); }));
  EXPECT_EQ(cut[0].failure, "the web process ended before the page answered");
  // The page comes back with its bindings and start-up script, and what
  // waited is drawn there.
  ASSERT_TRUE(spinUntil([&] { return !behind.empty(); }));
  EXPECT_EQ(readies, 2);
  EXPECT_EQ(behind[0].key, "2026-12-17|640x480");
  EXPECT_EQ(ask(640, 480, "2026-12-18").key, "2026-12-18|640x480");
}

// The engine's processes below this one, found as a user would: by name in
// /proc (web and network process, also behind a sandbox launcher).
int engineProcesses() {
  std::vector<std::pair<int, int>> all;  // (pid, parent)
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    gchar* stat = nullptr;
    if (!g_file_get_contents((entry.path() / "stat").c_str(), &stat, nullptr, nullptr)) continue;
    std::string text = stat;
    g_free(stat);
    size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    int parent = 0;
    std::sscanf(text.c_str() + close + 2, "%*c %d", &parent);
    all.emplace_back(std::stoi(name), parent);
    names.push_back(text.substr(open + 1, close - open - 1));
  }
  std::vector<int> ours{static_cast<int>(getpid())};
  int count = 0;
  for (size_t at = 0; at < ours.size(); ++at) {
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].second != ours[at]) continue;
      ours.push_back(all[i].first);
      if (names[i].rfind("WebKitWebProces", 0) == 0 || names[i].rfind("WebKitNetworkPr", 0) == 0) ++count;
    }
  }
  return count;
}

TEST_F(PageHostTest, EngineGoesWhenIdleAndComesBackForTheNextRequest) {
  openBridgePage();
  host->releaseWhenIdle(std::chrono::milliseconds(800));
  ASSERT_TRUE(spinUntil([&] { return readies == 1; }));
  EXPECT_EQ(engineProcesses(), 2);

  // A burst of renders, each asked for shortly after the one before, shares
  // one start of the engine.
  for (int screen = 0; screen < 4; ++screen) {
    EXPECT_EQ(ask(640 + screen, 480, "2026-12-16").key, "2026-12-16|" + std::to_string(640 + screen) + "x480");
    spinFor(300);
  }
  EXPECT_EQ(readies, 1);
  EXPECT_TRUE(host->holdsEngine());

  // Idle: web and network process end.
  ASSERT_TRUE(spinUntil([&] { return !host->holdsEngine(); }, 5000));
  EXPECT_TRUE(spinUntil([] { return engineProcesses() == 0; }, 10000)) << engineProcesses() << " left";

  // A render brings the engine back, with its bindings, start-up script and
  // origin lock, and waits for the page's ready signal.
  RenderResult r = ask(800, 600, "2026-12-18");
  EXPECT_EQ(r.failure, "");
  EXPECT_EQ(r.key, "2026-12-18|800x600");
  EXPECT_EQ(r.link, "https://talks.example/t/7#t=42");
  EXPECT_EQ(readies, 2);

  // So does a pick, and requests asked while the engine starts wait for it
  // and share that start.
  ASSERT_TRUE(spinUntil([&] { return !host->holdsEngine(); }, 5000));
  std::optional<std::string> json;
  host->pick("nolink", [&](const std::optional<std::string>& j) { json = j.value_or("none"); });
  std::vector<RenderResult> first, second;
  start(1024, 768, "2026-12-19", first);
  start(1024, 768, "2026-12-20", second);
  ASSERT_TRUE(spinUntil([&] { return json.has_value() && !first.empty() && !second.empty(); }));
  EXPECT_EQ(*json, R"({"link":""})");
  EXPECT_EQ(first[0].key, "2026-12-19|1024x768");
  EXPECT_EQ(second[0].key, "2026-12-20|1024x768");
  EXPECT_EQ(readies, 3);
}

// Killed while nothing is asked of it, the engine is not started again until
// a request comes; killed in a render, it is, so the page's ready signal can
// ask again.
TEST_F(PageHostTest, WebProcessDeathWhileIdleWaitsForTheNextRequest) {
  openBridgePage();
  host->releaseWhenIdle(std::chrono::milliseconds(60000));
  ASSERT_TRUE(spinUntil([&] { return readies == 1; }));
  host->view().terminateWebProcess();
  spinFor(1500);
  EXPECT_EQ(readies, 1);
  EXPECT_EQ(ask(640, 480, "2026-12-17").key, "2026-12-17|640x480");
  EXPECT_EQ(readies, 2);

  std::vector<RenderResult> cut;
  start(640, 480, "hang", cut);
  spinFor(300);
  host->view().terminateWebProcess();
  ASSERT_TRUE(spinUntil([&] { return !cut.empty(); }));
  EXPECT_EQ(cut[0].failure, "the web process ended before the page answered");
  EXPECT_TRUE(spinUntil([&] { return readies == 3; }));
}

// A bare view with a probe function and a report channel.
class Bindings : public ::testing::Test {
 protected:
  void SetUp() override {
    view = WebView::create({});
    ASSERT_NE(view, nullptr);
    view->bind("probe", 2, [this](const std::vector<std::string>& a) {
      calls.push_back(a);
      return std::string();
    });
    view->bind("report", 1, [this](const std::vector<std::string>& a) {
      reports.push_back(a[0]);
      return std::string();
    });
  }
  void load(const TreeFile* tree, size_t n, std::unique_ptr<ContentServer>& server) {
    server = std::make_unique<ContentServer>(std::span<const TreeFile>(tree, n));
    ASSERT_FALSE(server->start().has_value());
    view->navigate("http://" + server->address() + "/index.html");
    ASSERT_TRUE(spinUntil([&] { return reports.size() == 1 && reports[0] == "loaded"; }));
    reports.clear();
  }
  std::string run(const std::string& script) {
    size_t before = reports.size();
    view->eval(script);
    EXPECT_TRUE(spinUntil([&] { return reports.size() > before; })) << script;
    return reports.size() > before ? reports.back() : "";
  }

  std::unique_ptr<WebView> view;
  std::vector<std::vector<std::string>> calls;
  std::vector<std::string> reports;
};

const TreeFile kLoadedPage[] = {
    {"index.html", "<!DOCTYPE html><html><body><script>report('loaded')</script></body></html>"},
};

TEST_F(Bindings, ArgumentsMustMatchAndResultIsNull) {
  std::unique_ptr<ContentServer> server;
  load(kLoadedPage, 1, server);
  const std::string settle = ".then(v => report('ok ' + JSON.stringify(v)), e => report('err ' + e.message))";
  EXPECT_EQ(run("probe('a', 'b')" + settle), "ok null");
  EXPECT_EQ(run("probe('a')" + settle), "err function arguments mismatch");
  EXPECT_EQ(run("probe('a', 'b', 'c')" + settle), "err function arguments mismatch");
  EXPECT_EQ(run("probe('a', 5)" + settle), "err function arguments mismatch");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"a", "b"}));
}

TEST_F(Bindings, OnlyTheOwnOriginLoadsAndCalls) {
  std::unique_ptr<ContentServer> own, other;
  load(kLoadedPage, 1, other);
  const std::string otherOrigin = "http://" + other->address();

  // While the other origin's page is current, it may no longer call in.
  load(kLoadedPage, 1, own);
  view->navigate(otherOrigin + "/index.html");
  ASSERT_TRUE(spinUntil([&] { return reports.size() == 1; }));
  reports.clear();
  view->restrictTo("http://" + own->address());
  view->eval("probe('x', 'y').then(() => document.title = 'called', e => document.title = e.message)");
  spinFor(500);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(reports.empty());

  // The own page loads; from there, leaving for the other origin is refused,
  // in the top frame and in a frame alike.
  view->navigate("http://" + own->address() + "/index.html");
  ASSERT_TRUE(spinUntil([&] { return reports.size() == 1; }));
  reports.clear();
  view->eval("location.href = '" + otherOrigin + "/index.html'");
  view->eval("var f = document.createElement('iframe'); f.src = '" + otherOrigin +
             "/index.html'; document.body.appendChild(f);");
  spinFor(1500);
  EXPECT_EQ(view->uri().rfind("http://" + own->address(), 0), 0u) << view->uri();
  EXPECT_TRUE(reports.empty());  // the other page never ran in the top frame
  // A frame that had gone to the other origin would be closed to this page;
  // a refused one stays the empty document of its parent's origin.
  EXPECT_EQ(run("report(document.querySelector('iframe').contentDocument ? 'refused' : 'loaded elsewhere')"),
            "refused");
  EXPECT_EQ(run("probe('x', 'y').then(() => report('own page may call'))"), "own page may call");
}

TEST_F(Bindings, StartScriptRunsBeforeThePagesOwnScripts) {
  view->addStartScript("window.early = 'set before the page';");
  const TreeFile page[] = {
      {"index.html", "<!DOCTYPE html><html><body><script>report('loaded'); report(String(window.early))</script>"
                     "</body></html>"},
  };
  std::unique_ptr<ContentServer> server;
  server = std::make_unique<ContentServer>(std::span<const TreeFile>(page, 1));
  ASSERT_FALSE(server->start().has_value());
  view->navigate("http://" + server->address() + "/index.html");
  ASSERT_TRUE(spinUntil([&] { return reports.size() == 2; }));
  EXPECT_EQ(reports[1], "set before the page");
}

TEST(Dispatch, FifoFromEveryThread) {
  constexpr int kThreads = 4, kEach = 300;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> total{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        desktop::dispatch([&, t, i] {
          EXPECT_TRUE(desktop::onUiThread());
          seen[t].push_back(i);
          ++total;
        });
      }
    });
  }
  for (auto& th : threads) th.join();
  // Queued on the UI thread itself: runs after everything queued before it,
  // never inside the call.
  bool ran = false;
  desktop::dispatch([&] { ran = true; });
  EXPECT_FALSE(ran);
  ASSERT_TRUE(spinUntil([&] { return ran; }));
  EXPECT_EQ(total, kThreads * kEach);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

// The refresh cycle applies pictures from its own threads while the UI loop
// runs. Called straight from such a thread, GLib's keyfile settings store
// wrote garbage or an empty file a few times in every few hundred pictures.
TEST(Wallpaper, PicturesAppliedFromAnotherThreadKeepTheSettingsWhole) {
  const std::string store = std::string(g_get_user_config_dir()) + "/glib-2.0/settings/keyfile";
  constexpr int kPictures = 1000;
  std::atomic<bool> finished{false};
  std::vector<std::string> wrong;
  std::thread worker([&] {
    for (int i = 0; i < kPictures; ++i) {
      std::string path = "/tmp/selvary-wallpaper-test/quote-" + std::to_string(i) + ".jpg";
      setWallpaperFromAnyThread(path);
      gchar* text = nullptr;
      g_file_get_contents(store.c_str(), &text, nullptr, nullptr);
      std::string want = "picture-uri='file://" + path + "'";
      if (!text || !strstr(text, want.c_str()) || !strstr(text, "picture-options='zoom'")) {
        wrong.push_back(std::to_string(i) + ": " + (text ? text : "(no file)"));
      }
      g_free(text);
    }
    finished = true;
  });
  spinUntil([&] { return finished.load(); }, 120000);
  worker.join();
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << kPictures << ", first " << wrong.front();
}

}  // namespace
}  // namespace selvary

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The wallpaper goes to a private keyfile store, chosen before GLib reads
  // either setting.
  gchar* config = g_dir_make_tmp("selvary-webview-tests-XXXXXX", nullptr);
  g_setenv("XDG_CONFIG_HOME", config, TRUE);
  g_setenv("GSETTINGS_BACKEND", "keyfile", TRUE);
  selvary::desktop::markUiThread();
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "the web view tests need an X display (run them under xvfb-run)\n");
    return 1;
  }
  int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(config, ignored);
  g_free(config);
  return failed;
}
