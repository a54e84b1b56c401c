#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include "command_line.h"

namespace selvary::desktop {
namespace {

// Every argument comes back whole from Windows' own splitter, which is what
// the started program (rundll32, Selvary) reads its command line with.
TEST(CommandLine, EveryArgumentComesBackWholeFromCommandLineToArgvW) {
  const std::wstring cases[] = {
      L"plain",
      L"",
      L"with space",
      L"https://127.0.0.1/a b?x=\"q\"&y=1#t=42",
      L"quote\"inside",
      L"\"",
      L"trailing\\",
      L"trailing space\\",
      L"C:\\Users\\Ann Lee\\AppData\\Local\\Venrald Selvary\\Selvary.exe",
      L"back\\\\\"slash\\\\",
      L"tab\there",
      L"G\u00e4n \u00b7 \u2019",
  };
  for (const std::wstring& arg : cases) {
    std::wstring line = commandLine({L"C:\\Windows\\System32\\rundll32.exe", L"url.dll,FileProtocolHandler", arg});
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(argc, 3) << std::string(line.begin(), line.end());
    EXPECT_EQ(std::wstring(argv[1]), L"url.dll,FileProtocolHandler");
    EXPECT_EQ(std::wstring(argv[2]), arg) << std::string(line.begin(), line.end());
    LocalFree(argv);
  }
}

}  // namespace
}  // namespace selvary::desktop
