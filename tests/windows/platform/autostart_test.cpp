#include <gtest/gtest.h>
#include <windows.h>

#include "platform/autostart.h"
#include "platform/files.h"
#include "platform/process.h"
#include "registry_read.h"
#include "support.h"
#include "wide.h"

namespace selvary::desktop {
namespace {

constexpr const wchar_t* kRun = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kValue = L"VenraldSelvary";

// The marker program beside this test program (built with it).
std::string marker() {
  std::string self = executablePath();
  return self.substr(0, self.find_last_of('\\')) + "\\marker.exe";
}

TEST(Autostart, TheRunValueIsTheQuotedPathAsAStringAndRemoveTakesItAway) {
  registerAutostart("C:\\Users\\Ann Lee\\AppData\\Local\\Venrald Selvary\\Selvary.exe", "ignored.png", {{"listen", "Hear", "--listen"}});
  std::optional<test::RegistryValue> value = test::readUserValue(kRun, kValue);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, DWORD(REG_SZ));
  EXPECT_EQ(value->data, L"\"C:\\Users\\Ann Lee\\AppData\\Local\\Venrald Selvary\\Selvary.exe\"");
  removeAutostart();
  EXPECT_FALSE(test::readUserValue(kRun, kValue));
  removeAutostart();  // nothing there: nothing happens
  EXPECT_FALSE(test::readUserValue(kRun, kValue));
}

// The parser that reads the value: Wine's start of a session runs each Run
// value as a login on Windows does, so a program in a folder with a space
// in its name must start from it.
TEST(Autostart, ALoginStartsTheProgramFromTheValueThoughItsFolderHasASpace) {
  std::string dir = test::freshFolder("login") + "\\Venrald Selvary";
  CreateDirectoryW(toWide(dir).c_str(), nullptr);
  std::string program = dir + "\\Selvary.exe";
  ASSERT_TRUE(copyFile(marker(), program));
  registerAutostart(program, "", {});

  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  std::wstring wineboot = std::wstring(system) + L"\\wineboot.exe";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring line = L"wineboot.exe";
  ASSERT_TRUE(CreateProcessW(wineboot.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  test::waitExit(pi.hProcess);

  std::string started = program + ".started";
  EXPECT_TRUE(test::waitFor([&] { return fileExists(started); }));
  removeAutostart();
  // Started by its own path: the quoted value, read as a command line.
  std::string line0 = toUtf8(std::wstring(reinterpret_cast<const wchar_t*>(test::slurp(started).data()),
                                          test::slurp(started).size() / 2));
  EXPECT_NE(line0.find(program), std::string::npos) << line0;
}

}  // namespace
}  // namespace selvary::desktop
