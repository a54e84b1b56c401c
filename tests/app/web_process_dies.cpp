// A web engine that never starts: WebKitGTK loads this as its injected bundle
// (WEBKIT_INJECTED_BUNDLE_PATH names its folder) in every web process it
// starts, and the process ends as it loads it, before any page. Each start
// is written down first, with the monotonic time, in the file that
// SELVARY_TEST_WEB_STARTS names, so a test can count the engine's tries.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kExitCode = 127;

__attribute__((constructor)) void endAtStart() {
  if (const char* path = std::getenv("SELVARY_TEST_WEB_STARTS")) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    int n = std::snprintf(line, sizeof line, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ssize_t written = write(fd, line, static_cast<size_t>(n));
      (void)written;  // nothing to do about it as the process ends
      close(fd);
    }
  }
  _exit(kExitCode);
}

}  // namespace
