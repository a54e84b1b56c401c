#include "http_client.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "loopback.h"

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
  Loopback socket(port, kReceiveTimeoutSeconds);
  std::string raw;
  if (socket.connected()) {
    // An answer may come before the whole request went (a refused length).
    socket.sendAll(request);
    // Reads to the end of the answer: the end of the body its length gives,
    // else the end of the connection. (The library keeps a connection open
    // for its read time-out after some error answers, whatever the request
    // asked.)
    bool head = request.substr(0, 5) == "HEAD ";
    char buf[65536];
    for (;;) {
      long n = socket.receive(buf, sizeof buf);
      if (n <= 0) break;
      raw.append(buf, static_cast<std::size_t>(n));
      std::size_t end = raw.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      Reply sofar = parse(raw);
      std::string length = sofar.header("content-length");
      if (head || (!length.empty() && raw.size() - end - 4 >= std::stoull(length))) break;
    }
  }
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
