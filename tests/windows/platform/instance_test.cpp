/*
 * Checks the start-up guard from separate processes: the first two tests run this program again as
 * a "claim" child and compare its exit code with the outcome expected. Two named events let one
 * child keep its guard while a second one tries, and the last test calls forwardAction in this
 * process.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/instance.h"
#include "support.h"
#include "wide.h"

namespace selvary {
namespace {

// A child claims the guard and says how it went in its exit code; with
// SELVARY_TEST_EVENT it keeps the guard until that event is set.
const test::ChildMode claimMode("claim", [] {
  Instance::Claim claim;
  // The pointer has to outlive the wait below, since the parent expects the guard to be taken
  // meanwhile.
  std::unique_ptr<Instance> instance = Instance::claim(claim);
  std::string hold = test::variable("SELVARY_TEST_EVENT");
  if (!hold.empty()) {
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, desktop::toWide(hold + "-held").c_str());
    if (held) SetEvent(held);
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, desktop::toWide(hold).c_str());
    if (go) WaitForSingleObject(go, 120000);
  }
  return 10 + static_cast<int>(claim);
});

constexpr int kPrimary = 10 + int(Instance::Claim::primary);
constexpr int kElsewhere = 10 + int(Instance::Claim::elsewhere);
constexpr int kUnguarded = 10 + int(Instance::Claim::noBus);

TEST(Instance, ASecondStartFindsTheFirstAndTheGuardIsFreeAgainOnceItEnds) {
  std::string name = "SelvaryTestClaim" + std::to_string(GetCurrentProcessId());
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, desktop::toWide(name).c_str());
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, desktop::toWide(name + "-held").c_str());
  HANDLE first = test::startChild("claim", {{"SELVARY_TEST_EVENT", name}});
  // Without this wait the second child could claim first; the event is set after the claim.
  ASSERT_EQ(WaitForSingleObject(held, 60000), WAIT_OBJECT_0);
  EXPECT_EQ(test::runChild("claim"), kElsewhere);
  SetEvent(go);
  EXPECT_EQ(test::waitExit(first), kPrimary);
  EXPECT_EQ(test::runChild("claim"), kPrimary);
  CloseHandle(go);
  CloseHandle(held);
}

TEST(Instance, ANameTakenByAnotherKindOfObjectLeavesTheStartUnguarded) {
  // Events and mutexes share one namespace, so this event occupies the name until its last handle
  // is closed.
  HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, L"Local\\VenraldSelvary");
  ASSERT_NE(squatter, nullptr);
  EXPECT_EQ(test::runChild("claim"), kUnguarded);
  CloseHandle(squatter);
  EXPECT_EQ(test::runChild("claim"), kPrimary);
}

TEST(Instance, NothingIsHandedOnOnWindows) {
  EXPECT_EQ(forwardAction(kShowAgainAction), Forwarded::notRunning);
}

}  // namespace
}  // namespace selvary
