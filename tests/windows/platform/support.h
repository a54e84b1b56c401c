// What the platform tests under Wine share: fresh folders, small files,
// waiting for what can be seen, the test program started again as a child
// in a named mode, and Linux programs run from inside Wine.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace selvary::test {

// Long enough for a loaded machine; the tests wait for what they can see,
// this is only the point where they give up.
inline constexpr std::chrono::seconds kPatience{60};

// A new, empty folder under the prefix's temporary folder (never under
// /tmp), named after the test.
std::string freshFolder(const std::string& name);
std::string slurp(const std::string& path);
void spit(const std::string& path, const std::string& data);

// Polls until done() holds or kPatience runs out; whether it held.
bool waitFor(const std::function<bool()>& done);

// The test program started again with SELVARY_TEST_CHILD=mode and the
// given variables; its exit code, or -1 when it did not end in time.
int runChild(const std::string& mode, const std::map<std::string, std::string>& variables = {});
// Started without waiting; the process handle, to wait on and close.
HANDLE startChild(const std::string& mode, const std::map<std::string, std::string>& variables = {});
int waitExit(HANDLE process);

// Runs fn on a thread of its own while the UI loop runs on this one (the
// main thread), and ends the loop when fn returns, also by a failed ASSERT.
void whileTheLoopRuns(const std::function<void()>& fn);

// A child mode: runs in place of the tests when SELVARY_TEST_CHILD names it.
struct ChildMode {
  ChildMode(const char* name, std::function<int()> run);
};
std::optional<int> runChildModeIfAsked();

// A Linux program (by its full path) run with arguments from inside Wine,
// which starts ELF programs natively; its exit code, and what it wrote to
// standard output where asked.
int runUnix(const std::vector<std::string>& argv, std::string* output = nullptr);
// A Windows path as the Linux side names it.
std::string unixPath(const std::string& windowsPath);

std::string variable(const char* name);

}  // namespace selvary::test
