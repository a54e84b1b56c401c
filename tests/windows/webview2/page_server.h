// A tiny HTTP server on 127.0.0.1 inside the test process (Winsock, its own
// thread): fixed pages by path, as the program's content server serves its
// tree. Only what a browser needs to load a page: GET, 200 or 404, close.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace selvary::test {

class PageServer {
 public:
  // Maps a request's target (path and query) to a page's path.
  using Route = std::function<std::string(const std::string& target)>;
  // path ("/index.html") -> body, typed by the path's extension. `route`
  // maps targets to paths; by default a target's path is the page's.
  explicit PageServer(std::map<std::string, std::string> pages, Route route = {});
  ~PageServer();
  // "http://127.0.0.1:PORT"; empty when it could not listen.
  const std::string& origin() const { return origin_; }

 private:
  void serve();
  void answer(SOCKET client);

  std::map<std::string, std::string> pages_;
  Route route_;
  SOCKET listener_ = INVALID_SOCKET;
  std::string origin_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  // Each connection has a thread: a browser keeps idle ones open.
  std::vector<std::thread> answering_;
};

}  // namespace selvary::test
