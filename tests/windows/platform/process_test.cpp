#include <gtest/gtest.h>
#include <windows.h>

#include "platform/files.h"
#include "platform/process.h"
#include "support.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

constexpr const char* kOut = "SELVARY_TEST_OUT";

// What a started child finds: its own path, a variable it was given, one it
// inherited, and its working folder.
const test::ChildMode report("report", [] {
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  test::spit(test::variable(kOut), executablePath() + "\n" + test::variable("SELVARY_TEST_GIVEN") + "\n" +
                                       test::variable("SELVARY_TEST_INHERITED") + "\n" + toUtf8(cwd));
  return 0;
});

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) out.push_back(text.substr(start, nl - start));
  out.push_back(text.substr(start));
  return out;
}

// The child names its own file, a copy in a folder with a space in its name.
TEST(Process, StartDetachedSetsTheVariableOverAnInheritedOneAndStartsInTheProgramsFolder) {
  std::string dir = test::freshFolder("start");
  std::string program = dir + "\\Sel vary.exe";
  ASSERT_TRUE(copyFile(executablePath(), program));
  std::string out = dir + "\\report.txt";
  SetEnvironmentVariableW(L"SELVARY_TEST_CHILD", L"report");
  SetEnvironmentVariableW(toWide(kOut).c_str(), toWide(out).c_str());
  SetEnvironmentVariableW(L"SELVARY_TEST_INHERITED", L"from the parent");
  // Names are the same whatever their case: the old value must go.
  SetEnvironmentVariableW(L"selvary_test_given", L"old");
  ASSERT_TRUE(startDetached(program, "SELVARY_TEST_GIVEN", "1"));
  SetEnvironmentVariableW(L"SELVARY_TEST_CHILD", nullptr);
  SetEnvironmentVariableW(L"selvary_test_given", nullptr);
  ASSERT_TRUE(test::waitFor([&] { return !test::slurp(out).empty(); }));
  std::vector<std::string> got = lines(test::slurp(out));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], program);
  EXPECT_EQ(got[1], "1");
  EXPECT_EQ(got[2], "from the parent");
  EXPECT_TRUE(got[3] == dir || got[3] == dir + "\\") << got[3];

  EXPECT_FALSE(startDetached(dir + "\\missing.exe"));
}

}  // namespace
}  // namespace selvary::desktop
