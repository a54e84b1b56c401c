// The platform tests' own start: the program is also its own child (the
// mutex seen from a second process, the environment a child is given), and
// the main thread is the UI thread, as in the program.
#include <gtest/gtest.h>

#include "platform/ui_thread.h"
#include "support.h"

int wmain(int argc, wchar_t** argv) {
  selvary::desktop::markUiThread();
  if (auto code = selvary::test::runChildModeIfAsked()) return *code;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
