/*
 * Sends a raw HTTP request to a port on the loopback address and turns the answer into a Reply.
 * get() builds the request text, exchange() sends it and collects bytes, and parse() splits them
 * into status, headers and body. exchange() also parses what has arrived so far to learn when the
 * answer is complete. A failed connection or an unfinished head ends in a default Reply, not an
 * exception.
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace selvary::test {
namespace {

// A server that stops answering fails the test instead of hanging it.
constexpr int kReceiveTimeoutSeconds = 30;

std::string lower(std::string s) {
  // Taken as unsigned char because tolower is undefined for negative values other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

Reply parse(const std::string& raw) {
  Reply r;
  std::size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos || raw.compare(0, 9, "HTTP/1.1 ") != 0) return r;
  // atoi stops at the blank after the number, so "HTTP/1.1 404 Not Found" gives 404.
  r.status = std::atoi(raw.c_str() + 9);
  std::size_t line = raw.find("\r\n") + 2;
  while (line < end) {
    std::size_t next = raw.find("\r\n", line);
    std::string h = raw.substr(line, next - line);
    std::size_t colon = h.find(':');
    if (colon != std::string::npos) {
      std::size_t v = h.find_first_not_of(' ', colon + 1);
      // Names are stored in lower case, so lookups need that form; a repeated header keeps its
      // last value.
      r.headers[lower(h.substr(0, colon))] = v == std::string::npos ? "" : h.substr(v);
    }
    line = next + 2;
  }
  r.body = raw.substr(end + 4);
  return r;
}

}  // namespace

Reply exchange(int port, std::string_view request) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  timeval tv{kReceiveTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string raw;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    std::string_view rest = request;
    while (!rest.empty()) {
      // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
      // test program.
      ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // Reads to the end of the answer: the end of the body its length gives,
    // else the end of the connection. (The library keeps a connection open
    // for its read time-out after some error answers, whatever the request
    // asked.)
    bool head = request.substr(0, 5) == "HEAD ";
    char buf[65536];
    for (;;) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      raw.append(buf, static_cast<std::size_t>(n));
      std::size_t end = raw.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      Reply sofar = parse(raw);
      std::string length = sofar.header("content-length");
      // An answer to HEAD may state a length but has no body to wait for. Otherwise, with the
      // blank line found at 80 and a length of 5, reading stops once raw holds 89 bytes.
      if (head || (!length.empty() && raw.size() - end - 4 >= std::stoull(length))) break;
    }
  }
  ::close(fd);
  return parse(raw);
}

Reply get(int port, std::string_view target, std::string_view extraHeaders, std::string_view method) {
  std::string req = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  // extraHeaders comes without its final line break; several headers need "\r\n" between them.
  if (!extraHeaders.empty()) req += std::string(extraHeaders) + "\r\n";
  req += "\r\n";
  return exchange(port, req);
}

}  // namespace selvary::test
