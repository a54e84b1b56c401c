// What a test does when it lacks a tool or a build product: skip on a
// developer's machine, fail in CI (CI=true), where a skip would end as a pass
// that nobody reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace selvary::test {
inline bool inCi() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}
}  // namespace selvary::test

#define SKIP_UNLESS_CI(reason)                                             \
  do {                                                                     \
    if (::selvary::test::inCi()) FAIL() << (reason) << " (a skip is a failure when CI=true)"; \
    GTEST_SKIP() << (reason);                                              \
  } while (0)
