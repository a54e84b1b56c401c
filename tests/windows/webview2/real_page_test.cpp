// The program's own page (build/web, SELVARY_TEST_WEB_TREE) drawn through the
// WebView2 web view and the program's bridge: its start-up script, svReady,
// svRun and svDone, as the page host uses them. The picture it hands back is
// left in SELVARY_TEST_OUT for a look.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/render/bridge.h"
#include "core/page_wire.h"
#include "page_server.h"
#include "platform/webview.h"
#include "platform/windows/webview2/wide.h"

namespace selvary {
namespace {

constexpr const wchar_t* kTreeVariable = L"SELVARY_TEST_WEB_TREE";
constexpr const wchar_t* kOutVariable = L"SELVARY_TEST_OUT";
constexpr const char* kDate = "2026-12-16";
constexpr int kWidth = 1280, kHeight = 720;
// A first render loads the fonts, the data and a photograph.
constexpr int kRenderLimitMs = 90'000;

std::wstring variable(const wchar_t* name) {
  wchar_t buffer[1024];
  DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
  return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

bool spinUntil(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return true;
}

// Every file of the tree by its path from the root ("/index.html").
std::map<std::string, std::string> readTree(const std::filesystem::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    out["/" + std::filesystem::relative(entry.path(), root).generic_string()] = bytes.str();
  }
  return out;
}

// As the content server serves the tree: the folder's index, and the photo route.
std::string route(const std::string& target) {
  const std::string photo = "/api/lectures/calendar?photo=";
  if (target.rfind(photo, 0) == 0) return "/photos/" + target.substr(photo.size()) + ".jpg";
  std::string path = target.substr(0, target.find('?'));
  return path == "/" ? "/index.html" : path;
}

// The picture's size from its first start-of-frame marker.
std::pair<int, int> jpegSize(const std::string& jpeg) {
  for (size_t at = 2; at + 9 < jpeg.size();) {
    if (static_cast<unsigned char>(jpeg[at]) != 0xFF) return {0, 0};
    auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    size_t length = static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
    if (marker >= 0xC0 && marker <= 0xC3) {
      int h = static_cast<unsigned char>(jpeg[at + 5]) << 8 | static_cast<unsigned char>(jpeg[at + 6]);
      int w = static_cast<unsigned char>(jpeg[at + 7]) << 8 | static_cast<unsigned char>(jpeg[at + 8]);
      return {w, h};
    }
    at += 2 + length;
  }
  return {0, 0};
}

TEST(RealPage, DrawsTheDaysPictureThroughTheBridge) {
  std::wstring treeFolder = variable(kTreeVariable);
  ASSERT_FALSE(treeFolder.empty()) << "SELVARY_TEST_WEB_TREE names no page tree";
  auto tree = readTree(treeFolder);
  ASSERT_TRUE(tree.count("/index.html") && tree.count("/app.js")) << "not the page tree";
  test::PageServer server(std::move(tree), route);
  const std::string address = server.origin().substr(std::string("http://").size());

  desktop::WebViewSettings settings;
  auto view = desktop::WebView::create(settings);
  ASSERT_NE(view, nullptr);
  int readies = 0;
  std::vector<std::string> answer;
  view->bind("svDone", 3, [&](const std::vector<std::string>& a) {
    answer = a;
    return std::string();
  });
  view->bind("svReady", 0, [&](const std::vector<std::string>&) {
    ++readies;
    return std::string();
  });
  view->addStartScript(startScript());
  view->restrictTo(pageOrigin(address));
  view->navigate(pageAddress(address));
  ASSERT_TRUE(spinUntil([&] { return readies == 1; }, kRenderLimitMs)) << "the page never said it is ready";

  view->eval(runScript(kWidth, kHeight, kDate));
  ASSERT_TRUE(spinUntil([&] { return !answer.empty(); }, kRenderLimitMs)) << "no svDone";
  RenderResult r = readAnswer(renderKey(kDate, kWidth, kHeight), answer[0], answer[1], answer[2]);
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(jpegSize(r.jpeg), std::make_pair(kWidth, kHeight));
  EXPECT_EQ(r.link.rfind("https://", 0), 0u) << r.link;
  EXPECT_EQ(readies, 1);

  std::wstring out = variable(kOutVariable);
  if (!out.empty()) {
    std::ofstream(std::filesystem::path(out) / "real-page.jpg", std::ios::binary) << r.jpeg;
  }
}

}  // namespace
}  // namespace selvary
