// The web view on WebView2, driven through its real COM code under Wine,
// against the project's stand-in runtime (build/windows/webview2-standin/)
// and the real headless Chromium behind it (SELVARY_TEST_CDP). Pages come
// from a loopback server in this process. The harness,
// tests/windows/run_webview2.py, starts Chromium, the Wine prefix and Xvfb.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "page_server.h"
#include "platform/webview.h"
#include "json_value.h"
#include "platform/windows/webview2/loader.h"
#include "platform/windows/webview2/wide.h"
#include "websocket.h"

namespace selvary {
namespace {

using standin::JsonValue;

using desktop::WebView;
using test::PageServer;

constexpr const wchar_t* kFolderVariable = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
constexpr const wchar_t* kBrowserVariable = L"SELVARY_TEST_CDP";
constexpr const wchar_t* kSpareBrowserVariable = L"SELVARY_TEST_CDP_SPARE";
constexpr const wchar_t* kHostWindowClass = L"SelvaryWebViewHost";

// Runs this thread's message loop (the UI loop's stand-in here) until `done`
// holds or the time is up.
bool spinUntil(const std::function<bool()>& done, int ms = 20000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) break;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<long long>(left.count(), 50)),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return true;
}

void spinFor(int ms) { spinUntil([] { return false; }, ms); }

std::wstring variable(const wchar_t* name) {
  wchar_t buffer[1024];
  DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
  return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

// Sets (or, given nullptr, removes) an environment variable for a scope.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name), old_(variable(name)) {
    SetEnvironmentVariableW(name, value);
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, old_.empty() ? nullptr : old_.c_str()); }

 private:
  const wchar_t* name_;
  std::wstring old_;
};

// The test's own look at the browser behind the stand-in.
struct Browser {
  std::string host;
  int port = 0;

  static Browser fromEnvironment(const wchar_t* name = kBrowserVariable) {
    std::string address = webview2::narrow(variable(name));
    size_t colon = address.rfind(':');
    return Browser{address.substr(0, colon), std::atoi(address.c_str() + colon + 1)};
  }
  // The page targets: their ids and addresses.
  std::vector<std::pair<std::string, std::string>> pages() const {
    std::vector<std::pair<std::string, std::string>> out;
    auto list = standin::httpGet(host, port, "/json/list", 5000);
    auto json = list ? JsonValue::parse(*list) : std::nullopt;
    if (!json) return out;
    for (const JsonValue& t : json->items()) {
      if (t.stringAt("type") == "page") out.emplace_back(t.stringAt("id"), t.stringAt("url"));
    }
    return out;
  }
  // Closes a target as if its page had gone for good.
  bool close(const std::string& id) const {
    return standin::httpGet(host, port, "/json/close/" + id, 5000).has_value();
  }
  // Ends the whole browser, as if its process had gone.
  bool end() const {
    auto version = standin::httpGet(host, port, "/json/version", 5000);
    auto json = version ? JsonValue::parse(*version) : std::nullopt;
    if (!json) return false;
    std::string url = json->stringAt("webSocketDebuggerUrl");
    size_t path = url.find('/', url.find("://") + 3);
    auto socket = standin::WebSocket::connect(host, port, url.substr(path), 5000, [](std::string) {}, [] {});
    return socket && socket->sendText(R"({"id":1,"method":"Browser.close"})");
  }
};

desktop::WebViewSettings testSettings() {
  desktop::WebViewSettings s;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  s.dataDir = webview2::narrow(temp) + "selvary-webview-test";
  return s;
}

constexpr const char* kLoadedPage =
    "<!DOCTYPE html><html><body><script>report('loaded')</script></body></html>";

// A view with a probe function, a report channel and counts of its events.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { makeView(); }
  void makeView() {
    view = WebView::create(testSettings());
    ASSERT_NE(view, nullptr);
    view->bind("probe", 2, [this](const std::vector<std::string>& a) {
      calls.push_back(a);
      return probeResult;
    });
    view->bind("report", 1, [this](const std::vector<std::string>& a) {
      reports.push_back(a[0]);
      return std::string();
    });
    view->onLoaded([this] { ++loads; });
    view->onProcessGone([this] { ++gone; });
  }

  std::unique_ptr<PageServer> serve(const std::string& page = kLoadedPage) {
    auto server = std::make_unique<PageServer>(std::map<std::string, std::string>{{"/index.html", page}});
    EXPECT_FALSE(server->origin().empty());
    return server;
  }
  // Loads the server's page and waits for its script and its load's end.
  void load(const PageServer& server) {
    reports.clear();
    int before = loads;
    view->navigate(server.origin() + "/index.html");
    ASSERT_TRUE(spinUntil([&] { return !reports.empty() && loads > before; })) << server.origin();
    ASSERT_EQ(reports[0], "loaded");
    reports.clear();
  }
  // Starts `script`; the page's next report.
  std::string run(const std::string& script) {
    size_t before = reports.size();
    view->eval(script);
    EXPECT_TRUE(spinUntil([&] { return reports.size() > before; })) << script;
    return reports.size() > before ? reports.back() : "";
  }

  std::unique_ptr<WebView> view;
  std::vector<std::vector<std::string>> calls;
  std::vector<std::string> reports;
  std::string probeResult;
  int loads = 0;
  int gone = 0;
};

TEST_F(ViewTest, BoundFunctionsTakeTextsOfTheirArityAndResolveWithTheResult) {
  auto server = serve();
  load(*server);
  const std::string settle = ".then(v => report('ok ' + JSON.stringify(v)), e => report('err ' + e.message))";
  struct Case {
    const char* call;
    const char* answer;
  } cases[] = {
      {"probe('a', 'b')", "ok null"},
      {"probe('a')", "err function arguments mismatch"},
      {"probe('a', 'b', 'c')", "err function arguments mismatch"},
      {"probe('a', 5)", "err function arguments mismatch"},
      {"probe(null, 'b')", "err function arguments mismatch"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.call + settle), c.answer) << c.call;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"a", "b"}));

  // Texts cross whole: U+0000, quotes, a backslash, accents, a surrogate pair.
  EXPECT_EQ(run("probe('\\u0000x\"\\\\', '\\u00e9\\ud83d\\ude00')" + settle), "ok null");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], (std::vector<std::string>{std::string("\0x\"\\", 4), "\xC3\xA9\xF0\x9F\x98\x80"}));

  // A text the size of a large picture's data URL crosses whole.
  EXPECT_EQ(run("probe('\u00e9'.repeat(4000000) + 'end', 'b')" + settle), "ok null");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2][0].size(), 8000003u);
  EXPECT_EQ(calls[2][0].substr(calls[2][0].size() - 5), "\xC3\xA9" "end");
  calls.pop_back();

  // A call forged past the page's own check is refused by the host as well.
  run("window.chrome.webview.postMessage({sv: window.__svCalls.token, id: 99, name: 'probe', args: ['a', 5]});"
      "report('posted')");
  EXPECT_EQ(run("probe('c', 'd').then(() => report('after'))"), "after");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2], (std::vector<std::string>{"c", "d"}));

  // The function's result is the promise's value; a result that is not JSON is null.
  probeResult = R"({"n":[1,"two"]})";
  EXPECT_EQ(run("probe('r', 's')" + settle), R"(ok {"n":[1,"two"]})");
  probeResult = "not json";
  EXPECT_EQ(run("probe('r', 's')" + settle), "ok null");
}

TEST_F(ViewTest, StartScriptRunsBeforeThePagesOwnScripts) {
  view->addStartScript("window.early = 'set before the page';");
  auto server = serve("<!DOCTYPE html><html><body><script>report(String(window.early))</script></body></html>");
  view->navigate(server->origin() + "/index.html");
  ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports[0], "set before the page");
}

TEST_F(ViewTest, EvaluateTellsAThrowFromEveryValue) {
  auto server = serve();
  load(*server);
  struct Case {
    const char* script;
    bool threw;
    const char* json;
  } cases[] = {
      {"1 + 1", false, "2"},
      {"'a\"b\\u00e9'", false, "\"a\\\"b\xC3\xA9\""},
      {"({a: [1, null], b: true})", false, R"({"a":[1,null],"b":true})"},
      {"var x = 3; x * 2", false, "6"},  // statements, and their completion value
      {"null", false, "null"},
      {"undefined", false, "null"},
      {"Promise.resolve(1)", false, "null"},  // cannot cross
      {"(function () {})", false, "null"},
      {"(function () { var o = {}; o.o = o; return o; })()", false, "null"},
      {"throw new Error('x')", true, "null"},
      {"throw null", true, "null"},  // not the value null
      {"noSuchName", true, "null"},
      {"syntax error (", true, "null"},
  };
  for (const Case& c : cases) {
    std::optional<WebView::EvalResult> got;
    view->evaluate(c.script, [&got](const WebView::EvalResult& r) { got = r; });
    EXPECT_FALSE(got.has_value()) << "answered on a later turn, not inside the call: " << c.script;
    ASSERT_TRUE(spinUntil([&] { return got.has_value(); })) << c.script;
    EXPECT_EQ(got->threw, c.threw) << c.script;
    EXPECT_EQ(got->json, c.json) << c.script;
  }
}

TEST_F(ViewTest, OnlyTheOwnOriginLoadsAndCalls) {
  auto own = serve(), other = serve();
  load(*other);

  // While the other origin's page is current, it may no longer call in.
  view->restrictTo(own->origin());
  view->eval("probe('x', 'y').then(() => document.title = 'called', e => document.title = e.message)");
  spinFor(500);
  EXPECT_TRUE(calls.empty());

  // The own page loads; from there, leaving for the other origin is refused,
  // in the top frame and in a frame alike, and a refused load is no load.
  load(*own);
  int loadsBefore = loads;
  view->eval("location.href = '" + other->origin() + "/index.html'");
  view->eval("var f = document.createElement('iframe'); f.src = '" + other->origin() +
             "/index.html'; document.body.appendChild(f);");
  spinFor(1500);
  EXPECT_EQ(view->uri().rfind(own->origin(), 0), 0u) << view->uri();
  EXPECT_TRUE(reports.empty());  // the other page never ran, in the top frame or the frame
  EXPECT_EQ(loads, loadsBefore);
  EXPECT_EQ(run("report(document.querySelector('iframe').contentDocument ? 'refused' : 'loaded elsewhere')"),
            "refused");
  EXPECT_EQ(run("probe('x', 'y').then(() => report('own page may call'))"), "own page may call");
}

TEST_F(ViewTest, LoadedOncePerLoadAndTheWindowIsNeverShown) {
  auto server = serve();
  load(*server);
  EXPECT_TRUE(spinUntil([&] { return loads == 1; }));
  spinFor(300);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(view->uri(), server->origin() + "/index.html");

  HWND window = nullptr;
  DWORD self = GetCurrentProcessId();
  while ((window = FindWindowExW(nullptr, window, kHostWindowClass, nullptr))) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == self) break;
  }
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) << "no taskbar button";
  // And the page inside counts as shown, so it is drawn and its timers run.
  EXPECT_EQ(run("report(document.visibilityState)"), "visible");
}

TEST_F(ViewTest, ProcessEndsAreToldAndReloadBringsThePageBack) {
  auto server = serve();
  const std::string address = server->origin() + "/index.html";
  load(*server);

  // The web process ends as a crash would.
  view->terminateWebProcess();
  ASSERT_TRUE(spinUntil([&] { return gone == 1; }));
  view->reload();
  ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports[0], "loaded");  // the bindings and the page are back

  // The page's target is closed from outside, as if its process went for good.
  Browser browser = Browser::fromEnvironment();
  std::string target;
  for (const auto& [id, url] : browser.pages()) {
    if (url == address) target = id;
  }
  ASSERT_FALSE(target.empty());
  ASSERT_TRUE(browser.close(target));
  ASSERT_TRUE(spinUntil([&] { return gone == 2; }));
  reports.clear();
  view->reload();
  ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports[0], "loaded");
  EXPECT_EQ(run("probe('a', 'b').then(() => report('called'))"), "called");
  EXPECT_EQ(gone, 2);
}

TEST_F(ViewTest, AfterTheBrowserEndedReloadMakesTheEngineAgain) {
  auto server = serve();
  view.reset();
  Browser spare = Browser::fromEnvironment(kSpareBrowserVariable);
  {
    ScopedVariable onSpare(kBrowserVariable, variable(kSpareBrowserVariable).c_str());
    makeView();
    load(*server);
  }
  // As the page host does: each report of a process gone loads the page again.
  // The browser closes its page before it ends, so both may be told.
  view->onProcessGone([this] {
    ++gone;
    view->reload();
  });
  ASSERT_TRUE(spare.end());
  // A new engine, on the browser that still runs, with the bindings and the page.
  ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
  EXPECT_GE(gone, 1);
  EXPECT_EQ(reports[0], "loaded");
  EXPECT_EQ(run("probe('a', 'b').then(() => report('called'))"), "called");
  EXPECT_EQ(view->uri(), server->origin() + "/index.html");
}

// Making a view runs the message loop until the runtime answers: what comes
// meanwhile runs, but makes no second view, and a quit is kept for the loop.
TEST(Lifetime, MakingAViewRunsTheLoopButMakesNoSecondViewAndKeepsAQuit) {
  static bool nestedTried = false, nestedGotOne = true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpszClassName = L"SelvaryWebViewTestProbe";
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM p, LPARAM l) -> LRESULT {
    if (m == WM_APP) {
      nestedTried = true;
      nestedGotOne = WebView::create(testSettings()) != nullptr;
      return 0;
    }
    return DefWindowProcW(w, m, p, l);
  };
  RegisterClassExW(&wc);
  HWND probe = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(probe, nullptr);
  PostMessageW(probe, WM_APP, 0, 0);
  PostQuitMessage(7);
  auto view = WebView::create(testSettings());
  EXPECT_NE(view, nullptr);
  EXPECT_TRUE(nestedTried);
  EXPECT_FALSE(nestedGotOne);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  DestroyWindow(probe);
}

TEST(Lifetime, AViewLetGoWhileBusyCallsNothingMoreAndItsPageEnds) {
  Browser browser = Browser::fromEnvironment();
  PageServer server(std::map<std::string, std::string>{{"/index.html", kLoadedPage}});
  // This view's pages alone: an earlier test's page may still be closing.
  auto ownPages = [&] {
    size_t n = 0;
    for (const auto& [id, url] : browser.pages()) n += url.rfind(server.origin(), 0) == 0;
    return n;
  };
  int calls = 0, evaluated = 0, loads = 0, gone = 0;
  bool loaded = false;
  auto view = WebView::create(testSettings());
  ASSERT_NE(view, nullptr);
  view->bind("report", 1, [&](const std::vector<std::string>&) {
    loaded = true;
    return std::string();
  });
  view->bind("probe", 2, [&](const std::vector<std::string>&) {
    ++calls;
    return std::string();
  });
  view->navigate(server.origin() + "/index.html");
  ASSERT_TRUE(spinUntil([&] { return loaded; }));
  EXPECT_EQ(ownPages(), 1u);
  view->onLoaded([&] { ++loads; });
  view->onProcessGone([&] { ++gone; });

  // A script still running, a call that comes after it and a reload under way.
  view->evaluate("var t = Date.now(); while (Date.now() - t < 800) {} probe('late', 'call'); 1",
                 [&](const WebView::EvalResult&) { ++evaluated; });
  view->eval("setTimeout(function () { probe('timer', 'call'); }, 200)");
  view->reload();
  view.reset();
  spinFor(2500);
  EXPECT_EQ(evaluated, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(gone, 0);
  EXPECT_TRUE(spinUntil([&] { return ownPages() == 0; }, 10000)) << "its page is closed";

  // The engine comes back for the next view as it did for the first.
  loaded = false;
  auto next = WebView::create(testSettings());
  ASSERT_NE(next, nullptr);
  next->bind("report", 1, [&](const std::vector<std::string>&) {
    loaded = true;
    return std::string();
  });
  next->navigate(server.origin() + "/index.html");
  EXPECT_TRUE(spinUntil([&] { return loaded; }));
}

// A folder laid out as the installed runtime: <location>\<version>\EBWebView\x64\.
class InstalledRuntime {
 public:
  explicit InstalledRuntime(const std::wstring& version) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"selvary-edgewebview\\" + version;
    std::wstring dll = webview2::clientDllIn(folder_);
    for (size_t at = dll.find(L'\\', 3); at != std::wstring::npos; at = dll.find(L'\\', at + 1)) {
      CreateDirectoryW(dll.substr(0, at).c_str(), nullptr);
    }
    std::wstring standin = webview2::clientDllIn(variable(kFolderVariable));
    copied_ = CopyFileW(standin.c_str(), dll.c_str(), FALSE);
  }
  const std::wstring& folder() const { return folder_; }
  bool ready() const { return copied_; }

 private:
  std::wstring folder_;
  bool copied_ = false;
};

constexpr const wchar_t* kClientStateKey =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// The EdgeUpdate value that names the installed runtime, for a scope.
class Registration {
 public:
  Registration(HKEY root, REGSAM view, const std::wstring& folder) : root_(root), view_(view) {
    HKEY key = nullptr;
    ok_ = RegCreateKeyExW(root, kClientStateKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) ==
          ERROR_SUCCESS;
    if (ok_) {
      ok_ = RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                           static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
      RegCloseKey(key);
    }
  }
  ~Registration() { RegDeleteKeyExW(root_, kClientStateKey, view_, 0); }
  bool ok() const { return ok_; }

 private:
  HKEY root_;
  REGSAM view_;
  bool ok_ = false;
};

TEST(Loader, TheRuntimeFolderAndItsVersion) {
  EXPECT_EQ(webview2::clientDllIn(L"C:\\rt"), L"C:\\rt\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  EXPECT_EQ(webview2::clientDllIn(L"C:\\rt\\"), L"C:\\rt\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  struct Case {
    const wchar_t* folder;
    bool supported;
  } cases[] = {
      {L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91", true},
      {L"C:\\x\\91.0.864.35\\", true},
      {L"C:\\x\\91.0.863.99", false},
      {L"C:\\x\\Application", false},
      {L"C:\\x\\120.0.2210", false},
      {L"C:\\x\\120.0.2210.91x", false},
      {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(webview2::versionSupported(c.folder), c.supported) << c.folder;
}

TEST(Loader, TheInstalledRuntimeIsFoundThroughEdgeUpdate) {
  InstalledRuntime current(L"120.0.2210.91"), old(L"90.0.818.66");
  ASSERT_TRUE(current.ready() && old.ready());
  ScopedVariable noFolder(kFolderVariable, nullptr);
  EXPECT_FALSE(webview2::findRuntime().has_value()) << "nothing installed yet";
  EXPECT_EQ(WebView::create(testSettings()), nullptr);

  struct Place {
    const char* name;
    HKEY root;
    REGSAM view;
  } places[] = {
      {"the machine's, 32-bit view", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY},
      {"the machine's, 64-bit view", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
      {"the user's", HKEY_CURRENT_USER, 0},
  };
  for (const Place& p : places) {
    {
      Registration tooOld(p.root, p.view, old.folder());
      ASSERT_TRUE(tooOld.ok()) << p.name;
      EXPECT_FALSE(webview2::findRuntime().has_value()) << p.name << ": a runtime too old is passed over";
    }
    Registration registered(p.root, p.view, current.folder());
    ASSERT_TRUE(registered.ok()) << p.name;
    auto found = webview2::findRuntime();
    ASSERT_TRUE(found.has_value()) << p.name;
    EXPECT_EQ(found->clientDll, webview2::clientDllIn(current.folder())) << p.name;
    EXPECT_FALSE(found->fixed) << p.name;
  }

  // And the view comes up from it, its loader calling the entry point as an installed runtime.
  Registration registered(HKEY_CURRENT_USER, 0, current.folder());
  PageServer server(std::map<std::string, std::string>{{"/index.html", kLoadedPage}});
  auto view = WebView::create(testSettings());
  ASSERT_NE(view, nullptr);
  bool loaded = false;
  view->bind("report", 1, [&](const std::vector<std::string>&) {
    loaded = true;
    return std::string();
  });
  view->navigate(server.origin() + "/index.html");
  EXPECT_TRUE(spinUntil([&] { return loaded; }));
}

TEST(Loader, NoViewWithoutARuntimeOrWhenItCannotStart) {
  std::wstring folder = variable(kFolderVariable);
  ASSERT_FALSE(folder.empty());
  auto fixed = webview2::findRuntime();
  ASSERT_TRUE(fixed.has_value());
  EXPECT_TRUE(fixed->fixed);
  EXPECT_EQ(fixed->clientDll, webview2::clientDllIn(folder));

  {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    ScopedVariable empty(kFolderVariable, temp);  // a folder with no runtime in it
    EXPECT_FALSE(webview2::findRuntime().has_value());
    EXPECT_EQ(WebView::create(testSettings()), nullptr);
  }
  {
    ScopedVariable noBrowser(kBrowserVariable, nullptr);  // the runtime is there but its browser does not start
    EXPECT_EQ(WebView::create(testSettings()), nullptr);
  }
  EXPECT_NE(WebView::create(testSettings()), nullptr) << "and with both, a view";
}

}  // namespace
}  // namespace selvary
