#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "pixels.h"
#include "platform/tray.h"
#include "platform/ui_thread.h"
#include "support.h"

// The tray in Wine's own system tray window, under Xvfb: xdotool clicks
// the icon and the menu's rows as a person would, through the X server.
namespace selvary::desktop {
namespace {

constexpr const char* kXdotool = "/usr/bin/xdotool";
constexpr const wchar_t* kWineTray = L"__winex11_standalone_tray";
// The icon's slot in that window's client area: the first one, from the left.
constexpr int kFirstSlotX = 10, kFirstSlotY = 10;

const std::vector<TrayRow> kRows = {
    {false, "Version 1.0 \xc2\xb7 selvary.example", "Check this page for the latest version", false, -1},
    {true, "", "", true, -1},
    {false, "Hear today\xe2\x80\x99s quote", "Plays the lecture", true, 0},
    {false, "Show today\xe2\x80\x99s quote again", "Puts today\xe2\x80\x99s quote back", true, 1},
    {true, "", "", true, -1},
    {false, "Stop Selvary (until Windows starts again)", "", true, 2},
    {false, "Remove Selvary from this PC", "", true, 3},
};

HWND wineTray() { return FindWindowW(kWineTray, nullptr); }
HWND openMenu() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu && IsWindowVisible(menu) ? menu : nullptr;
}

void click(POINT at, int button) {
  ASSERT_EQ(test::runUnix({kXdotool, "mousemove", std::to_string(at.x), std::to_string(at.y), "click",
                           std::to_string(button)}),
            0);
}

POINT iconPlace() {
  POINT p{kFirstSlotX, kFirstSlotY};
  ClientToScreen(wineTray(), &p);
  return p;
}

// The centre of a row of the menu now open, by its place in the menu.
POINT rowPlace(HWND menuWindow, int row) {
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  RECT r{};
  GetMenuItemRect(nullptr, menu, row, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

struct Clicks {
  std::mutex m;
  std::vector<int> ids;
  bool offThread = false;
  std::vector<int> seen() {
    std::lock_guard g(m);
    return ids;
  }
};

TEST(Tray, TheIconsMenuOpensOnEitherButtonAndAChosenRowsIdComesOnTheUiThread) {
  if (test::variable("DISPLAY").empty()) GTEST_SKIP() << "needs an X server (the harness runs Xvfb)";
  Clicks clicks;
  std::unique_ptr<Tray> tray = Tray::create("", "Venrald Selvary 1.0", kRows, [&](int id) {
    std::lock_guard g(clicks.m);
    if (!onUiThread()) clicks.offThread = true;
    clicks.ids.push_back(id);
  });
  Tray* raw = tray.get();
  std::atomic<bool> shownAtStart{false}, shownAfterQuit{true};
  test::whileTheLoopRuns([&] {
    dispatchAndWait([&] { shownAtStart = raw->shown(); });
    ASSERT_TRUE(test::waitFor([] { return wineTray() != nullptr; }));

    // Right button: the menu; the row "Show today's quote again".
    click(iconPlace(), 3);
    ASSERT_TRUE(test::waitFor([] { return openMenu() != nullptr; }));
    click(rowPlace(openMenu(), 3), 1);
    ASSERT_TRUE(test::waitFor([&] { return clicks.seen().size() == 1; }));

    // Left button: the menu again; the disabled row gives nothing, the last
    // row its id.
    EXPECT_TRUE(test::waitFor([] { return openMenu() == nullptr; }));
    click(iconPlace(), 1);
    ASSERT_TRUE(test::waitFor([] { return openMenu() != nullptr; }));
    click(rowPlace(openMenu(), 0), 1);
    click(rowPlace(openMenu(), 6), 1);
    ASSERT_TRUE(test::waitFor([&] { return clicks.seen().size() == 2; }));

    raw->quit();
    raw->quit();  // only the first has an effect
    dispatchAndWait([&] { shownAfterQuit = raw->shown(); });
  });
  EXPECT_TRUE(shownAtStart);
  EXPECT_FALSE(shownAfterQuit);
  EXPECT_FALSE(clicks.offThread);
  EXPECT_EQ(clicks.seen(), (std::vector<int>{1, 3}));
}

// The program's own icon, from its ICO resource (linked into this test
// program as into Selvary.exe): its maroon ground fills much of the slot,
// where Windows' stand-in icon has none.
TEST(Tray, TheIconIsTheProgramsOwnFromItsResource) {
  if (test::variable("DISPLAY").empty()) GTEST_SKIP() << "needs an X server (the harness runs Xvfb)";
  constexpr std::uint32_t kMaroon = 0x7A2533;
  constexpr int kSlack = 40;
  std::unique_ptr<Tray> tray = Tray::create("", "Venrald Selvary 1.0", kRows, [](int) {});
  double share = 0;
  test::whileTheLoopRuns([&] {
    ASSERT_TRUE(test::waitFor([] { return wineTray() != nullptr && IsWindowVisible(wineTray()); }));
    RECT client;
    GetClientRect(wineTray(), &client);
    POINT origin{0, 0};
    ClientToScreen(wineTray(), &origin);
    int side = client.bottom - client.top;
    std::string shot = test::freshFolder("tray-shot") + "\\slot.png";
    std::string crop = std::to_string(side) + "x" + std::to_string(side) + "+" + std::to_string(origin.x) + "+" +
                       std::to_string(origin.y);
    // Drawn a moment after the window shows: wait until the slot is no
    // longer empty.
    test::Pixels p;
    test::waitFor([&] {
      test::runUnix({"/usr/bin/import", "-window", "root", "-crop", crop, "png:" + test::unixPath(shot)});
      p = test::decodePicture(test::slurp(shot));
      int maroon = 0;
      for (unsigned y = 0; y < p.height; ++y) {
        for (unsigned x = 0; x < p.width; ++x) maroon += test::colourNear(p.at(x, y), kMaroon, kSlack);
      }
      share = p.width ? double(maroon) / (p.width * p.height) : 0;
      return share > 0.15;
    });
    tray->quit();
  });
  EXPECT_GT(share, 0.15);
}

TEST(Tray, TheIconComesBackWhenTheTaskbarIsMadeAnewAndGoesAtQuit) {
  if (test::variable("DISPLAY").empty()) GTEST_SKIP() << "needs an X server (the harness runs Xvfb)";
  std::unique_ptr<Tray> tray = Tray::create("", "Venrald Selvary 1.0", kRows, [](int) {});
  Tray* raw = tray.get();
  std::atomic<bool> back{false}, gone{false};
  test::whileTheLoopRuns([&] {
    ASSERT_TRUE(test::waitFor([] { return wineTray() != nullptr; }));
    // The shell lost its icons (as when Explorer is restarted) ...
    HWND owner = FindWindowW(L"SelvaryTray", nullptr);
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = owner;
    d.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    ASSERT_TRUE(test::waitFor([] { return wineTray() == nullptr || !IsWindowVisible(wineTray()); }));
    // ... and says its taskbar is there again.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    back = test::waitFor([] { return wineTray() != nullptr && IsWindowVisible(wineTray()); });
    raw->quit();
    gone = test::waitFor([] { return wineTray() == nullptr || !IsWindowVisible(wineTray()); });
  });
  EXPECT_TRUE(back);
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace selvary::desktop
