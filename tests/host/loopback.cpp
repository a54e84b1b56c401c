/*
 * Holds one blocking IPv4 stream socket, opened and connected in the constructor. The handle is
 * kept as a long long so that the header needs no platform types; native() turns it back for each
 * system call. If the socket or the connect fails, connected_ stays false, and sendAll and receive
 * return failure without a system call. The destructor closes a socket even when its connect
 * failed.
 */
#include "loopback.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <cstdint>
#include <utility>

namespace selvary::test {
namespace {

#ifdef _WIN32
using Native = SOCKET;
// INVALID_SOCKET has every bit set, so the cast gives -1, the value socket_ starts with.
constexpr long long kNone = static_cast<long long>(INVALID_SOCKET);
constexpr int kSendFlags = 0;
constexpr int kSocketFlags = 0;

// Winsock counts its users; the first must start it.
void startSockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
void setReceiveLimit(Native s, int seconds) {
  DWORD ms = static_cast<DWORD>(seconds) * 1000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}
void closeNative(Native s) { closesocket(s); }
bool interrupted() { return false; }
#else
using Native = int;
constexpr long long kNone = -1;
// Without this flag, sending to a peer that has closed would raise SIGPIPE and end the test
// process.
constexpr int kSendFlags = MSG_NOSIGNAL;
constexpr int kSocketFlags = SOCK_CLOEXEC;

void startSockets() {}
void setReceiveLimit(Native s, int seconds) {
  timeval tv{seconds, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}
void closeNative(Native s) { ::close(s); }
bool interrupted() { return errno == EINTR; }
#endif

Native native(long long s) { return static_cast<Native>(s); }

}  // namespace

Loopback::Loopback(int port, int receiveLimitSeconds) {
  startSockets();
  Native s = ::socket(AF_INET, SOCK_STREAM | kSocketFlags, 0);
  if (static_cast<long long>(s) == kNone) return;
  socket_ = static_cast<long long>(s);
  setReceiveLimit(s, receiveLimitSeconds);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected_ = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

Loopback::~Loopback() {
  if (socket_ != kNone) closeNative(native(socket_));
}

// The source gives up its handle, so its destructor doesn't close the socket now owned here.
Loopback::Loopback(Loopback&& other) noexcept
    : socket_(std::exchange(other.socket_, kNone)), connected_(std::exchange(other.connected_, false)) {}

bool Loopback::sendAll(std::string_view bytes) {
  if (!connected_) return false;
  while (!bytes.empty()) {
    long n = ::send(native(socket_), bytes.data(), static_cast<int>(bytes.size()), kSendFlags);
    // errno must be read before another call can change it.
    if (n < 0 && interrupted()) continue;
    if (n <= 0) return false;
    // send may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

long Loopback::receive(char* buffer, std::size_t size) {
  if (!connected_) return -1;
  for (;;) {
    long n = ::recv(native(socket_), buffer, static_cast<int>(size), 0);
    if (n < 0 && interrupted()) continue;
    return n;
  }
}

}  // namespace selvary::test
