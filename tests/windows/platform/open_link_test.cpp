#include <gtest/gtest.h>
#include <windows.h>

#include "platform/open_link.h"
#include "support.h"

// The link goes rundll32 → url.dll → Wine's browser launcher → xdg-open. The
// harness puts a stand-in xdg-open first on PATH (stand-in/xdg-open), which
// writes each argument it is given on a line of its own, and an empty line
// after each start, to SELVARY_TEST_LINK_LOG.
namespace selvary::desktop {
namespace {

std::string windowsPathOf(const std::string& unixPath) {
  std::string out = "Z:" + unixPath;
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
  std::string log = test::variable("SELVARY_TEST_LINK_LOG");
  if (log.empty()) GTEST_SKIP() << "SELVARY_TEST_LINK_LOG names the stand-in xdg-open's log";
  std::string path = windowsPathOf(log);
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
  ASSERT_TRUE(test::waitFor([&] { return test::slurp(path).find("\n\n") != std::string::npos; }));
  // One start, one argument: the link, with the space and the quotes in the
  // %-form that Wine's launcher hands on (the browser reads it the same).
  EXPECT_EQ(test::slurp(path), "https://127.0.0.1:8080/talks/a%20b?x=%22q%22&y=1#t=42\n\n");
}

}  // namespace
}  // namespace selvary::desktop
