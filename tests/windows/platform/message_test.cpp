/*
 * Shows a real message box and inspects it from outside through its window handles. message blocks
 * until the box is closed, so it runs on a second thread while the test thread finds the box,
 * gathers its child controls into a Found and posts the OK command, which lets the join finish.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "platform/message.h"
#include "support.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

struct Found {
  std::wstring text;
  bool ok = false;
  bool infoIcon = false;
  int buttons = 0;
};

// Called by EnumChildWindows for each control; TRUE keeps the enumeration going.
BOOL CALLBACK look(HWND child, LPARAM data) {
  auto* f = reinterpret_cast<Found*>(data);
  wchar_t cls[64], text[512];
  GetClassNameW(child, cls, 64);
  GetWindowTextW(child, text, 512);
  if (lstrcmpiW(cls, L"Button") == 0) {
    ++f->buttons;
    if (GetDlgCtrlID(child) == IDOK) f->ok = true;
  } else if (lstrcmpiW(cls, L"Static") == 0) {
    // The low type bits of the style tell an icon control from a text one. LoadIconW hands out a
    // shared handle for a stock icon, so comparing handles is enough to recognise it.
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      HICON shown = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
      f->infoIcon = shown && shown == LoadIconW(nullptr, IDI_INFORMATION);
    } else if (*text) {
      f->text = text;
    }
  }
  return TRUE;
}

// Found by its caption, as a person sees it; read through the dialog's own
// controls, then closed with its OK button.
TEST(Message, ABoxWithTheCaptionTheTextTheInformationIconAndOneOkButton) {
  if (test::variable("DISPLAY").empty()) GTEST_SKIP() << "needs an X server (the harness runs Xvfb)";
  const std::string text =
      "Selvary will no longer start with Windows. Your current wallpaper stays until you change it. \xc2\xb7 \xe2\x80\x99";
  std::thread caller([&] { message(text); });
  HWND box = nullptr;
  ASSERT_TRUE(test::waitFor([&] { return (box = FindWindowW(L"#32770", L"Venrald Selvary")) != nullptr; }));
  Found found;
  EnumChildWindows(box, look, reinterpret_cast<LPARAM>(&found));
  EXPECT_EQ(found.text, toWide(text));
  EXPECT_TRUE(found.ok);
  EXPECT_EQ(found.buttons, 1);
  EXPECT_TRUE(found.infoIcon);
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  // message returns once the box is closed.
  caller.join();
  EXPECT_EQ(FindWindowW(L"#32770", L"Venrald Selvary"), nullptr);
}

}  // namespace
}  // namespace selvary::desktop
