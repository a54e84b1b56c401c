// A bare HTTP/1.1 client over a loopback socket: sends exactly the bytes it is
// given, so tests can put anything on the request line, and reads the answer
// to the end of the connection.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace selvary::test {

struct Reply {
  int status = 0;                              // 0: no parsable answer
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

// Sends the request bytes as they stand and reads until the server closes.
Reply exchange(int port, std::string_view request);

// "METHOD target HTTP/1.1" with Host and "Connection: close", plus the extra
// header lines given (each without its line end).
Reply get(int port, std::string_view target, std::string_view extraHeaders = "", std::string_view method = "GET");

}  // namespace selvary::test
