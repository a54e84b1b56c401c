#include <gtest/gtest.h>
#include <windows.h>

#include "platform/open_link.h"
#include "support.h"

// The link goes rundll32, url.dll, Wine's browser launcher, xdg-open. The
// harness puts a stand-in xdg-open first on PATH, which opens nothing and
// writes its first argument as a line of "opened.txt" beside the prefix.
namespace selvary::desktop {
namespace {

std::string linkLog() {
  std::string prefix = test::variable("WINEPREFIX");
  if (prefix.empty()) return "";
  std::string out = "Z:" + prefix.substr(0, prefix.find_last_of('/')) + "/opened.txt";
  for (char& c : out) if (c == '/') c = '\\';
  return out;
}

// How many processes this one has started so far: its children join the job
// it is put in.
class Started {
 public:
  Started() : job_(CreateJobObjectW(nullptr, nullptr)) { AssignProcessToJobObject(job_, GetCurrentProcess()); }
  ~Started() { CloseHandle(job_); }
  DWORD count() const {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr);
    return info.TotalProcesses;
  }

 private:
  HANDLE job_;
};

TEST(OpenLink, AWebLinkWithSpacesQuotesAndAmpersandsArrivesWholeAndNothingElseIsOpened) {
  std::string path = linkLog();
  if (path.empty()) GTEST_SKIP() << "needs the harness's prefix and its stand-in xdg-open";
  DeleteFileA(path.c_str());
  // Not web addresses (a file, a program, another scheme): nothing starts.
  Started started;
  DWORD before = started.count();
  openLink("file:///C:/windows/win.ini");
  openLink("C:\\windows\\notepad.exe");
  openLink("mailto:someone@example.invalid");
  EXPECT_EQ(started.count(), before);
  openLink("https://127.0.0.1:8080/talks/a b?x=\"q\"&y=1#t=42");
  EXPECT_GT(started.count(), before);
  ASSERT_TRUE(test::waitFor([&] { return test::slurp(path).find('\n') != std::string::npos; }));
  // One start, the whole link as its argument, with the space and the
  // quotes in the %-form that Wine's launcher hands on (a browser reads it
  // the same).
  EXPECT_EQ(test::slurp(path), "https://127.0.0.1:8080/talks/a%20b?x=%22q%22&y=1#t=42\n");
}

}  // namespace
}  // namespace selvary::desktop
