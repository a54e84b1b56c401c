#include <gtest/gtest.h>
#include <windows.h>

#include "platform/process.h"
#include "platform/start.h"
#include "support.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

// A child that ends with the session while its main thread (the UI thread)
// is busy: it waits for nothing the end could set.
const test::ChildMode endsWithSession("ends-with-session", [] {
  endWithSession();
  Sleep(120000);
  return 3;
});

const test::ChildMode takesVariable("takes-variable", []() -> int {
  std::optional<std::string> taken = takeEnvironment("SELVARY_TEST_TAKEN");
  bool gone = test::variable("SELVARY_TEST_TAKEN").empty() && !std::getenv("SELVARY_TEST_TAKEN");
  bool absent = !takeEnvironment("SELVARY_TEST_NEVER_SET");
  endProcess(taken == "a value" && gone && absent ? 7 : 8);
});

HWND endWindowOf(DWORD pid) {
  HWND found = nullptr;
  for (HWND w = FindWindowW(L"SelvaryEnd", nullptr); w; w = FindWindowExW(nullptr, w, L"SelvaryEnd", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid) found = w;
  }
  return found;
}

TEST(End, TheSessionsEndAndAPoliteKillEndTheProgramWithZeroWhileItsUiThreadIsBusy) {
  for (UINT how : {UINT(WM_ENDSESSION), UINT(WM_CLOSE)}) {
    HANDLE child = test::startChild("ends-with-session");
    ASSERT_NE(child, nullptr);
    DWORD pid = GetProcessId(child);
    HWND window = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (window = endWindowOf(pid)) != nullptr; }));
    if (how == WM_ENDSESSION) {
      // Asked first whether it may end, as the session does.
      EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
      PostMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    } else {
      PostMessageW(window, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(test::waitExit(child), 0) << how;
  }
}

TEST(End, AVariableTakenIsGoneForWhatTheProgramStartsLater) {
  EXPECT_EQ(test::runChild("takes-variable", {{"SELVARY_TEST_TAKEN", "a value"}}), 7);
}

}  // namespace
}  // namespace selvary::desktop
