// Serves the page tree compiled into the program on 127.0.0.1 at a port the
// system chooses, exactly as the desktop program does, and prints the port on
// its first line of output. Runs until its standard input closes or it gets
// SIGTERM or SIGINT, so a test that dies takes the server with it.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "core/refresh.h"
#include "core/server.h"

int main() {
  // A client that hangs up mid-answer must not end the server.
  signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Blocked before any thread starts, so only the wait below takes them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Like the program, make the data folder, so a test can plant files around it.
  selvary::home();
  selvary::ContentServer server;
  if (auto err = server.start()) {
    std::fprintf(stderr, "could not listen: %s\n", err->c_str());
    return 1;
  }
  std::printf("%d\n", server.port());
  std::fflush(stdout);

  pollfd in = {STDIN_FILENO, POLLIN, 0};
  char buf[256];
  for (;;) {
    timespec wait{0, 200'000'000};
    if (sigtimedwait(&stopSignals, nullptr, &wait) > 0) break;
    if (poll(&in, 1, 0) > 0 && read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
  }
  server.stop();
  return 0;
}
