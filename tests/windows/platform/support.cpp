/*
 * Starts processes for the tests and collects what they leave behind. A child is this same program
 * with its mode in an environment variable: ChildMode objects register their functions by name,
 * and runChildModeIfAsked looks the name up and runs its function in place of the tests. Linux
 * programs go through a shell that reports back in files, which are polled for with waitFor.
 */
#include "support.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "command_line.h"
#include "platform/process.h"
#include "platform/ui_thread.h"
#include "wide.h"

namespace selvary::test {
namespace {

constexpr const char* kModeVariable = "SELVARY_TEST_CHILD";
constexpr std::chrono::milliseconds kPoll{20};

// A local static, built at first use: ChildMode objects in other files register during static
// initialisation, whose order between files is not fixed.
std::map<std::string, std::function<int()>>& modes() {
  static std::map<std::string, std::function<int()>> all;
  return all;
}

HANDLE start(const std::wstring& program, const std::wstring& line, const std::map<std::string, std::string>& vars) {
  std::vector<std::pair<std::wstring, std::wstring>> saved;
  // The child's environment is this one's with the variables set; they are
  // set here for the moment of the start (the tests start children one at
  // a time).
  for (const auto& [name, value] : vars) {
    std::wstring n = desktop::toWide(name);
    wchar_t old[4096];
    DWORD len = GetEnvironmentVariableW(n.c_str(), old, 4096);
    // A single NUL character marks a variable that had no value, so that the restore below removes
    // it instead of setting it.
    saved.emplace_back(n, len ? std::wstring(old, len) : std::wstring(1, L'\0'));
    SetEnvironmentVariableW(n.c_str(), desktop::toWide(value).c_str());
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::wstring mutableLine = line;
  BOOL ok = CreateProcessW(program.empty() ? nullptr : program.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0,
                           nullptr, nullptr, &si, &pi);
  for (const auto& [n, v] : saved) SetEnvironmentVariableW(n.c_str(), v == std::wstring(1, L'\0') ? nullptr : v.c_str());
  if (!ok) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

}  // namespace

std::string variable(const char* name) {
  wchar_t buf[32768];
  DWORD n = GetEnvironmentVariableW(desktop::toWide(name).c_str(), buf, 32768);
  // On a buffer that is too small the call returns the size needed, not a length; that case gives
  // an empty string, as an unset variable does.
  return n && n < 32768 ? desktop::toUtf8(std::wstring_view(buf, n)) : "";
}

std::string freshFolder(const std::string& name) {
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::string root = desktop::toUtf8(temp) + "selvary-platform-tests";
  CreateDirectoryW(desktop::toWide(root).c_str(), nullptr);
  // Wine's process ids repeat from run to run: the first name not taken.
  for (;;) {
    std::string folder = root + "\\" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    if (CreateDirectoryW(desktop::toWide(folder).c_str(), nullptr)) return folder;
  }
}

std::string slurp(const std::string& path) {
  HANDLE h = CreateFileW(desktop::toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "";
  std::string out;
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  CloseHandle(h);
  return out;
}

void spit(const std::string& path, const std::string& data) {
  HANDLE h = CreateFileW(desktop::toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
  CloseHandle(h);
}

bool waitFor(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + kPatience;
  // The condition is tested before the clock, so one that already holds returns at once, and done
  // runs at least once.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

HANDLE startChild(const std::string& mode, const std::map<std::string, std::string>& variables) {
  auto vars = variables;
  vars[kModeVariable] = mode;
  std::wstring self = desktop::toWide(desktop::executablePath());
  return start(self, desktop::quoteArgument(self), vars);
}

// Takes over the handle and closes it. A null handle or a timeout gives -1; a child that timed out
// is left running.
int waitExit(HANDLE process) {
  if (!process) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process, static_cast<DWORD>(std::chrono::milliseconds(kPatience).count())) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process, &code);
  }
  CloseHandle(process);
  return static_cast<int>(code);
}

int runChild(const std::string& mode, const std::map<std::string, std::string>& variables) {
  return waitExit(startChild(mode, variables));
}

void whileTheLoopRuns(const std::function<void()>& fn) {
  std::thread other([&] {
    // Its destructor also runs when fn returns early; without it runLoop below would not be told
    // to end and the join would not be reached.
    struct End {
      ~End() { desktop::quitLoop(); }
    } end;
    fn();
  });
  desktop::runLoop();
  other.join();
}

ChildMode::ChildMode(const char* name, std::function<int()> run) { modes()[name] = std::move(run); }

std::optional<int> runChildModeIfAsked() {
  std::string mode = variable(kModeVariable);
  if (mode.empty()) return std::nullopt;
  // Cleared so that programs this child starts do not take themselves for children in the same
  // mode.
  SetEnvironmentVariableW(desktop::toWide(kModeVariable).c_str(), nullptr);
  auto it = modes().find(mode);
  return it == modes().end() ? 99 : it->second();
}

int runUnix(const std::vector<std::string>& argv, std::string* output) {
  // Wine starts an ELF program given by its Windows path natively, but hands
  // back no handle to wait on: the shell around it writes the exit code to a
  // file, which is what is waited for.
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::string mark = desktop::toUtf8(temp) + "selvary-unix-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(++counter);
  // The shell takes the mark's path as $1 and shifts it away, so "$@" is the program with its
  // arguments. The exit code is written to a .tmp file and renamed last: once the mark exists,
  // both it and the .out file are complete.
  std::vector<std::wstring> args = {L"Z:\\usr\\bin\\sh", L"-c",
                                    L"m=$1; shift; \"$@\" >\"$m.out\" 2>/dev/null; echo $? > \"$m.tmp\"; mv \"$m.tmp\" \"$m\"",
                                    L"sh", desktop::toWide(unixPath(mark))};
  for (const std::string& a : argv) args.push_back(desktop::toWide(a));
  HANDLE h = start(args[0], desktop::commandLine(args), {});
  if (h) CloseHandle(h);
  if (!waitFor([&] { return GetFileAttributesW(desktop::toWide(mark).c_str()) != INVALID_FILE_ATTRIBUTES; })) return -1;
  int code = std::atoi(slurp(mark).c_str());
  if (output) *output = slurp(mark + ".out");
  DeleteFileW(desktop::toWide(mark).c_str());
  DeleteFileW(desktop::toWide(mark + ".out").c_str());
  return code;
}

std::string unixPath(const std::string& windowsPath) {
  // winepath's answer, without running it: Wine's own call for the mapping.
  using ToUnix = char*(CDECL*)(const wchar_t*);
  // The function is an export of Wine's kernel32, so it is looked up at run time and the pointer
  // kept; where the export does not exist the pointer is null and the answer empty.
  static auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return "";
  char* p = toUnix(desktop::toWide(windowsPath).c_str());
  if (!p) return "";
  std::string out = p;
  HeapFree(GetProcessHeap(), 0, p);
  return out;
}

}  // namespace selvary::test
