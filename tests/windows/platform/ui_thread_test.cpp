#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui_thread.h"

// The test program's main thread is the UI thread (main.cpp): each test runs
// the loop there until what it started says quitLoop.
namespace selvary::desktop {
namespace {

using namespace std::chrono_literals;

TEST(UiThread, DispatchesFromEveryThreadRunOnTheUiThreadInTheOrderEachWasQueued) {
  constexpr int kThreads = 4, kEach = 300;
  std::mutex m;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<bool> offThread{false};
  std::atomic<int> finished{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        dispatch([&, t, i] {
          if (!onUiThread()) offThread = true;
          std::lock_guard g(m);
          seen[t].push_back(i);
        });
      }
      // Queued after this thread's own: runs after them.
      dispatch([&] {
        if (++finished == kThreads) quitLoop();
      });
    });
  }
  runLoop();
  for (auto& s : senders) s.join();
  EXPECT_FALSE(offThread);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), size_t(kEach));
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

TEST(UiThread, DispatchAndWaitReturnsOnceTheFunctionRanThereAndAtOnceOnTheUiThreadItself) {
  bool ranInline = false;
  dispatchAndWait([&] { ranInline = true; });
  EXPECT_TRUE(ranInline);

  std::atomic<bool> onUi{false};
  bool ranBeforeReturn = false;
  std::thread worker([&] {
    bool ran = false;
    dispatchAndWait([&] {
      onUi = onUiThread();
      ran = true;
    });
    ranBeforeReturn = ran;
    quitLoop();
  });
  runLoop();
  worker.join();
  EXPECT_TRUE(onUi);
  EXPECT_TRUE(ranBeforeReturn);
}

TEST(UiThread, DispatchAndWaitWithALimitGivesUpWhileTheUiThreadIsBusyAndTheFunctionStillRuns) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> late{false};
  std::atomic<int> answer{-1};
  std::thread worker([&] {
    // The UI thread is held (by the test, not by a guess of time) until the
    // limited wait has given up.
    dispatch([&] { WaitForSingleObject(release, INFINITE); });
    answer = dispatchAndWait([&late] { late = true; }, 50ms);
    SetEvent(release);
    dispatch([] { quitLoop(); });
  });
  runLoop();
  worker.join();
  CloseHandle(release);
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(late);
}

TEST(UiThread, TimersRunOnceOnTheUiThreadAndACancelledOneNever) {
  std::vector<std::string> ran;
  bool offThread = false;
  auto note = [&](const char* what) {
    if (!onUiThread()) offThread = true;
    ran.push_back(what);
  };
  TimerId cancelled = runAfter(40ms, [&] { note("cancelled"); });
  TimerId early = runAfter(10ms, [&] { note("early"); });
  // The last one, due well after the cancelled one would have been, ends
  // the loop from a timer it sets itself.
  TimerId late = runAfter(120ms, [&] {
    note("late");
    cancelTimer(early);  // ran already: nothing happens
    runAfter(100ms, [] { quitLoop(); });
  });
  ASSERT_NE(late, 0u);
  ASSERT_NE(cancelled, 0u);
  ASSERT_NE(early, 0u);
  EXPECT_NE(late, cancelled);
  cancelTimer(cancelled);
  cancelTimer(0);
  runLoop();
  EXPECT_FALSE(offThread);
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::string>{"early", "late"}));
}

}  // namespace
}  // namespace selvary::desktop
