/*
 * Serves a fixed set of pages over loopback HTTP: the constructor listens and starts the accepting
 * thread, which gives each connection a thread that answers one request and closes. The pages and
 * the route are in place before any thread starts and are not changed later, so they are read
 * without a lock; a route may be called from several threads at once. Shutting down rests on the
 * stop flag, which both kinds of thread look at.
 */
#include "page_server.h"

#include <ws2tcpip.h>

#include <string>

namespace selvary::test {

namespace {

constexpr int kReadLimitMs = 5000;
constexpr int kReadStepMs = 50;

struct ContentType {
  const char* extension;
  const char* type;
};
constexpr ContentType kContentTypes[] = {
    {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},   {".woff2", "font/woff2"},
    {".jpg", "image/jpeg"},                {".png", "image/png"},
};

const char* typeOf(const std::string& path) {
  for (const ContentType& t : kContentTypes) {
    size_t n = std::char_traits<char>::length(t.extension);
    // The length is checked first because path.size() - n would wrap round for a path shorter than
    // the extension. The match is case-sensitive.
    if (path.size() >= n && path.compare(path.size() - n, n, t.extension) == 0) return t.type;
  }
  return "application/octet-stream";
}

}  // namespace

PageServer::PageServer(std::map<std::string, std::string> pages, Route route)
    : pages_(std::move(pages)), route_(std::move(route)) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below then reads back which one, for
  // origin_.
  address.sin_port = 0;
  int size = sizeof address;
  if (listener_ == INVALID_SOCKET || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // Leaves origin_ empty and thread_ not started, which is why the destructor asks joinable().
    return;
  }
  origin_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  thread_ = std::thread([this] { serve(); });
}

PageServer::~PageServer() {
  // The flag must be set before the listener closes: serve() takes a failed accept as the end only
  // when it is set, and otherwise tries again.
  stopping_ = true;
  closesocket(listener_);  // ends the accept under way
  if (thread_.joinable()) thread_.join();
  // Only the accepting thread adds to answering_, so once it is joined the list can be walked
  // without a lock.
  for (std::thread& t : answering_) t.join();
}

void PageServer::serve() {
  for (;;) {
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) {
      if (stopping_) return;
      continue;
    }
    answering_.emplace_back([this, client] {
      answer(client);
      closesocket(client);
    });
  }
}

void PageServer::answer(SOCKET client) {
  std::string request;
  char chunk[2048];
  // A browser opens connections ahead of need: wait in short steps, so the
  // server's end need not wait for an idle one.
  for (int waited = 0; request.find("\r\n\r\n") == std::string::npos && request.size() < 65536;) {
    // select overwrites the set with its result, so it is filled anew for each step.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(client, &readable);
    timeval step{0, kReadStepMs * 1000};
    int ready = select(0, &readable, nullptr, nullptr, &step);
    // Looked at after every step, so an idle connection holds up the destructor for about 50 ms.
    if (stopping_ || ready < 0) return;
    if (ready == 0) {
      // Only silent steps count: 100 of them, 5000 ms in all, end the wait.
      waited += kReadStepMs;
      if (waited >= kReadLimitMs) return;
      continue;
    }
    int n = recv(client, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    request.append(chunk, static_cast<size_t>(n));
  }
  // "GET /path?query HTTP/1.1"
  size_t start = request.find(' ') + 1;
  // For "GET /a?b HTTP/1.1" start is 4 and the next space is at 8, which gives "/a?b".
  std::string target = request.substr(start, request.find(' ', start) - start);
  // A route gets the query too. Without one the query is cut off; with no '?' find gives npos and
  // the whole target stays.
  std::string path = route_ ? route_(target) : target.substr(0, target.find('?'));
  auto page = pages_.find(path);
  std::string response;
  if (page == pages_.end()) {
    response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  } else {
    response = std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + typeOf(path) +
               "\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(page->second.size()) +
               "\r\nConnection: close\r\n\r\n" + page->second;
  }
  send(client, response.data(), static_cast<int>(response.size()), 0);
  // Tells the browser that no more data follows; the socket itself is closed by the lambda in
  // serve().
  shutdown(client, SD_SEND);
}

}  // namespace selvary::test
