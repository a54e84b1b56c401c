// The page host driven in a real WebKitGTK view (needs an X display; the make
// target starts Xvfb): bindings and their promises, the start-up script of the
// bridge, dispatch order, the origin check, the recovery after the web
// process dies, and the wallpaper set from the refresh cycle's threads. Pages
// come from the content server over a real socket.
#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/page_host.h"
#include "app/ui_wallpaper.h"
#include "core/refresh.h"
#include "core/server.h"
#include "platform/linux/ui_thread.h"
#include "platform/linux/webview.h"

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
  return 'data:image/jpeg;base64,' + btoa(w + 'x' + h + ' ' + date);
};
window.pick = function (date) {
  if (date === 'pickthrows') throw new Error('no day');
  if (date === 'nolink') return {link: ''};
  if (date === 'nopick') return undefined;
  return {link: 'https://talks.example/t/7#t=42'};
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

struct Answer {
  std::string key, url, link;
};

class PageHost : public ::testing::Test {
 protected:
  void openBridgePage(std::span<const TreeFile> tree = kBridgeTree) {
    server = std::make_unique<ContentServer>(tree);
    ASSERT_FALSE(server->start().has_value());
    PageHandlers h;
    h.done = [this](const std::string& k, const std::string& u, const std::string& l) {
      answers.push_back({k, u, l});
    };
    h.ready = [this] { ++readies; };
    h.processGone = [this] { ++gone; };
    view = openPage(server->address(), "", std::move(h));
    ASSERT_NE(view, nullptr);
  }

  Answer ask(int w, int h, const std::string& date) {
    size_t before = answers.size();
    runInPage(*view, runScript(w, h, date), [this] { ++refused; });
    EXPECT_TRUE(spinUntil([&] { return answers.size() > before; })) << date;
    return answers.size() > before ? answers.back() : Answer{};
  }

  std::unique_ptr<ContentServer> server;
  std::unique_ptr<WebView> view;
  std::vector<Answer> answers;
  int readies = 0;
  int gone = 0;
  int refused = 0;
};

TEST_F(PageHost, ReadyOnceThenEveryRunEndsInOneAnswer) {
  openBridgePage();
  ASSERT_TRUE(spinUntil([&] { return readies > 0; }));
  spinFor(700);  // several more polls would have come by now
  EXPECT_EQ(readies, 1);

  Answer a = ask(1920, 1080, "2026-12-16");
  EXPECT_EQ(a.key, "2026-12-16|1920x1080");  // the host's own key for the same request
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>("1920x1080 2026-12-16"), 20);
  EXPECT_EQ(a.url, std::string("data:image/jpeg;base64,") + b64);
  g_free(b64);
  EXPECT_EQ(a.link, "https://talks.example/t/7#t=42");

  struct Case {
    std::string date;
    std::string key, link;
    bool picture;
  } cases[] = {
      {"nolink", "nolink|800x600", "", true},
      {"nopick", "nopick|800x600", "", true},  // no pick: no link, the picture still counts
      {"reject", "", "", false},
      {"pickthrows", "", "", false},
  };
  for (const Case& c : cases) {
    Answer r = ask(800, 600, c.date);
    EXPECT_EQ(r.key, c.key) << c.date;
    EXPECT_EQ(r.link, c.link) << c.date;
    EXPECT_EQ(!r.url.empty(), c.picture) << c.date;
  }
  spinFor(200);
  EXPECT_EQ(answers.size(), 5u);  // one answer per run, never two
  EXPECT_EQ(refused, 0);
}

TEST_F(PageHost, PageWithoutTheApplicationNeverReadyAndAnswersEmpty) {
  openBridgePage(kBareTree);
  spinFor(1500);
  EXPECT_EQ(readies, 0);
  Answer a = ask(1920, 1080, "2026-12-16");
  EXPECT_EQ(a.key, "");
  EXPECT_EQ(a.url, "");
  EXPECT_EQ(refused, 0);
}

TEST_F(PageHost, RunBeforeAnyDocumentIsReportedRefused) {
  openBridgePage();
  // Straight after the navigation started: the document that answers the
  // evaluation is still the empty first one, without svRun.
  runInPage(*view, runScript(10, 10, "2026-12-16"), [this] { ++refused; });
  ASSERT_TRUE(spinUntil([&] { return refused + static_cast<int>(answers.size()) > 0; }));
  // Whichever document took it, the host hears about it exactly once.
  spinFor(300);
  EXPECT_EQ(refused + static_cast<int>(answers.size()), 1);
}

TEST_F(PageHost, WebProcessDeathReloadsWithBridgeIntact) {
  openBridgePage();
  ASSERT_TRUE(spinUntil([&] { return readies == 1; }));
  view->terminateWebProcess();
  ASSERT_TRUE(spinUntil([&] { return gone == 1; }));
  // The page comes back with its bindings and start-up script.
  ASSERT_TRUE(spinUntil([&] { return readies == 2; }));
  EXPECT_EQ(ask(640, 480, "2026-12-17").key, "2026-12-17|640x480");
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

TEST_F(Bindings, RunInPageReportsOnlyAScriptThatThrows) {
  std::unique_ptr<ContentServer> server;
  load(kLoadedPage, 1, server);  // a document without the bridge's svRun
  int refusals = 0;
  runInPage(*view, runScript(1920, 1080, "2026-12-16"), [&] { ++refusals; });
  ASSERT_TRUE(spinUntil([&] { return refusals == 1; }));
  // A promise as the result (what svRun gives) cannot cross, and is no failure.
  runInPage(*view, "Promise.resolve(1).then(() => report('settled'))", [&] { ++refusals; });
  ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
  spinFor(300);
  EXPECT_EQ(refusals, 1);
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
