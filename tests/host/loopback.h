// A TCP connection to 127.0.0.1 for the server's tests, over POSIX sockets or
// Winsock, so the same tests run on Linux and under Wine.
#pragma once

#include <cstddef>
#include <string_view>

namespace selvary::test {

class Loopback {
 public:
  // Connects at once; a receive that waits longer than the limit fails.
  Loopback(int port, int receiveLimitSeconds);
  ~Loopback();
  Loopback(const Loopback&) = delete;
  Loopback& operator=(const Loopback&) = delete;
  Loopback(Loopback&& other) noexcept;

  bool connected() const { return connected_; }
  // Sends every byte; false when the connection failed on the way.
  bool sendAll(std::string_view bytes);
  // Bytes received (> 0), 0 at the end of the connection, < 0 on an error
  // or when the limit passed.
  long receive(char* buffer, std::size_t size);

 private:
  long long socket_ = -1;
  bool connected_ = false;
};

}  // namespace selvary::test
