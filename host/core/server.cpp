#include "core/server.h"
#include "core/server_answer.h"
#include "platform/socket_error.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

namespace selvary {
namespace {

// The page's photograph loader asks a web service's path; the photographs are
// in the tree under photos/, named by number.
constexpr std::string_view kPhotoRoute = "/api/lectures/calendar";
constexpr const char* kPhotoKey = "photo";
constexpr std::string_view kIndexName = "index.html";

struct ContentType {
  std::string_view extension;
  const char* type;
};
constexpr ContentType kContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".txt", "text/plain; charset=utf-8"},
};
constexpr const char* kDefaultType = "application/octet-stream";

const char* contentType(std::string_view name) {
  std::size_t slash = name.rfind('/');
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return kDefaultType;
  std::string ext(name.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const ContentType& t : kContentTypes) {
    if (t.extension == ext) return t.type;
  }
  return kDefaultType;
}

// Lexical cleaning of a rooted path: no empty, "." or ".." elements, and ".."
// never climbs above the root. The result starts with "/" and has no trailing
// slash except for the root itself.
std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (std::string_view p : parts) {
    out += '/';
    out += p;
  }
  return out.empty() ? "/" : out;
}

// A path made safe for a Location header: everything but unreserved characters
// and "/" is percent-encoded, so no request can smuggle header text into it.
std::string encodePath(std::string_view path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// An inclusive byte range of a file.
struct ByteRange {
  std::size_t first;
  std::size_t last;
};

bool parseNumber(std::string_view s, std::size_t& out) {
  if (s.empty() || s.size() > 19) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

// The ranges of a Range header value that lie in a file of the given size, in
// the order asked, with ends past the file cut at its end. nullopt when the
// header is to be ignored (another unit, or a malformed range): the whole
// file is then sent. An empty list when no range lies in the file.
std::optional<std::vector<ByteRange>> byteRanges(std::string_view header, std::size_t size) {
  constexpr std::string_view unit = "bytes=";
  if (header.substr(0, unit.size()) != unit) return std::nullopt;
  header.remove_prefix(unit.size());
  std::vector<ByteRange> out;
  while (true) {
    std::size_t comma = header.find(',');
    std::string_view spec = header.substr(0, comma);
    while (!spec.empty() && (spec.front() == ' ' || spec.front() == '\t')) spec.remove_prefix(1);
    while (!spec.empty() && (spec.back() == ' ' || spec.back() == '\t')) spec.remove_suffix(1);
    std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
    std::size_t first = 0, last = 0;
    if (a.empty()) {  // the last b bytes
      if (!parseNumber(b, last)) return std::nullopt;
      if (last > 0 && size > 0) out.push_back({size - std::min(last, size), size - 1});
    } else {
      if (!parseNumber(a, first)) return std::nullopt;
      if (b.empty()) {
        last = size - 1;
      } else if (!parseNumber(b, last) || last < first) {
        return std::nullopt;
      }
      if (first < size) out.push_back({first, std::min(last, size - 1)});
    }
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return out;
}

std::string contentRange(const ByteRange& r, std::size_t size) {
  return "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) + "/" + std::to_string(size);
}

std::string makeBoundary() {
  std::random_device random;
  static const char* hex = "0123456789abcdef";
  std::string b = "selvary-";
  for (int i = 0; i < 24; ++i) b += hex[random() & 15];
  return b;
}

// Each connection is answered on a thread of its own. The library's default
// is a fixed pool, in which a few idle keep-alive connections (a browser keeps
// several) hold every worker and stall new requests until they time out.
// shutdown() waits for the connections still being answered.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(count_->mutex);
      ++count_->running;
    }
    // The count outlives the queue: the last thread may still be unlocking it
    // when shutdown() returns and the queue is destroyed.
    std::thread([count = count_, fn = std::move(fn)] {
      fn();
      std::lock_guard lock(count->mutex);
      if (--count->running == 0) count->idle.notify_all();
    }).detach();
  }

  void shutdown() override {
    std::unique_lock lock(count_->mutex);
    count_->idle.wait(lock, [this] { return count_->running == 0; });
  }

 private:
  struct Count {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t running = 0;
  };
  std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

void notFound(httplib::Response& res) {
  res.status = 404;
  res.set_content("404 page not found\n", "text/plain; charset=utf-8");
}

void redirect(httplib::Response& res, std::string_view to) {
  res.status = 301;
  res.set_header("Location", encodePath(to));
}

}  // namespace

TreeAnswers::TreeAnswers(std::span<const TreeFile> tree) : tree_(tree.begin(), tree.end()), boundary_(makeBoundary()) {
  std::sort(tree_.begin(), tree_.end(), [](const TreeFile& a, const TreeFile& b) { return a.name < b.name; });
}

const TreeFile* TreeAnswers::find(std::string_view name) const {
  auto it = std::lower_bound(tree_.begin(), tree_.end(), name,
                             [](const TreeFile& f, std::string_view n) { return f.name < n; });
  return it != tree_.end() && it->name == name ? &*it : nullptr;
}

// A folder is any prefix of a file's name that ends at a "/"; the empty name
// is the root.
bool TreeAnswers::isFolder(std::string_view name) const {
  if (name.empty()) return !tree_.empty();
  std::string prefix = std::string(name) + "/";
  auto it = std::lower_bound(tree_.begin(), tree_.end(), std::string_view(prefix),
                             [](const TreeFile& f, std::string_view n) { return f.name < n; });
  return it != tree_.end() && it->name.substr(0, prefix.size()) == prefix;
}

// The whole file, one byte range of it, or several as multipart/byteranges.
void TreeAnswers::sendFile(const TreeFile& file, const httplib::Request& req, httplib::Response& res) const {
  std::string_view data = file.data;
  const char* type = contentType(file.name);
  res.set_header("Accept-Ranges", "bytes");
  std::optional<std::vector<ByteRange>> ranges;
  if (req.has_header("Range")) ranges = byteRanges(req.get_header_value("Range"), data.size());
  if (ranges && ranges->size() > 1) {
    // Overlapping ranges that together ask for more than the file would make
    // an answer many times its size: send the file once instead.
    std::size_t total = 0;
    for (const ByteRange& r : *ranges) total += r.last - r.first + 1;
    if (total > data.size()) ranges.reset();
  }
  if (ranges && ranges->empty()) {
    res.status = 416;
    res.set_header("Content-Range", "bytes */" + std::to_string(data.size()));
    return;
  }
  if (ranges && ranges->size() > 1) {
    res.status = 206;
    std::string body;
    for (const ByteRange& r : *ranges) {
      body += "--" + boundary_ + "\r\nContent-Type: " + type + "\r\nContent-Range: " + contentRange(r, data.size()) +
              "\r\n\r\n";
      body += data.substr(r.first, r.last - r.first + 1);
      body += "\r\n";
    }
    body += "--" + boundary_ + "--\r\n";
    res.set_content(body, "multipart/byteranges; boundary=" + boundary_);
    return;
  }
  if (ranges) {
    const ByteRange& r = ranges->front();
    res.status = 206;
    res.set_header("Content-Range", contentRange(r, data.size()));
    data = data.substr(r.first, r.last - r.first + 1);
  } else {
    res.status = 200;
  }
  if (data.empty()) {
    // The library takes a provider of length 0 for one of unknown length and
    // calls it until it says it is done, which this one never does: an empty
    // file would keep the connection's thread spinning.
    res.set_content(std::string(), type);
    return;
  }
  res.set_content_provider(data.size(), type,
                           [data](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             if (offset > data.size()) return false;
                             length = std::min(length, data.size() - offset);
                             return sink.write(data.data() + offset, length);
                           });
}

void TreeAnswers::answer(const httplib::Request& req, httplib::Response& res) const {
  // The library would apply the request's ranges to the answer by itself,
  // but this version gets them wrong for streamed answers (a length beyond
  // the file, a range past the end that never ends), and would cut a 404 or
  // a redirect into a 206 or 416 too. Ranges of files are answered here
  // instead; with the parsed list emptied the library leaves every answer
  // alone. The request is the library's own non-const object, which it hands
  // to this handler as const. Can go once the library handles ranges of
  // streamed content correctly and only for successful answers.
  const_cast<httplib::Request&>(req).ranges.clear();

  std::string path = req.path;  // already percent-decoded
  if (path.compare(0, kPhotoRoute.size(), kPhotoRoute) == 0) {
    path = "/photos/" + req.get_param_value(kPhotoKey) + ".jpg";
  }
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');

  if (endsWith(path, "/" + std::string(kIndexName))) {
    std::string folder = cleanPath(path.substr(0, path.size() - kIndexName.size()));
    redirect(res, folder == "/" ? folder : folder + "/");
    return;
  }

  std::string clean = cleanPath(path);
  std::string_view name = std::string_view(clean).substr(1);
  if (const TreeFile* file = find(name)) {
    sendFile(*file, req, res);
    return;
  }
  if (isFolder(name)) {
    if (path.back() != '/') {
      // "/." and the like clean to the root, which already ends in "/"; "//"
      // would be read as an address on another host.
      redirect(res, clean == "/" ? clean : clean + "/");
      return;
    }
    std::string index = name.empty() ? std::string(kIndexName) : std::string(name) + "/" + std::string(kIndexName);
    if (const TreeFile* file = find(index)) {
      sendFile(*file, req, res);
      return;
    }
  }
  notFound(res);
}

struct ContentServer::Impl {
  explicit Impl(std::span<const TreeFile> tree) : answers(tree) {}

  TreeAnswers answers;
  httplib::Server server;
  std::thread thread;
  std::atomic<bool> finished{false};
  std::mutex mutex;
  int port = 0;
  std::string host;
};

ContentServer::ContentServer() : ContentServer(embeddedTree()) {}

ContentServer::ContentServer(std::span<const TreeFile> tree) : impl_(std::make_unique<Impl>(tree)) {
  Impl* impl = impl_.get();
  impl->server.new_task_queue = [] { return new ConnectionThreads; };
  // One handler takes every request, whatever its method.
  impl->server.set_pre_routing_handler([impl](const httplib::Request& req, httplib::Response& res) {
    impl->answers.answer(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
}

ContentServer::~ContentServer() { stop(); }

std::optional<std::string> ContentServer::start(const std::string& host) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->thread.joinable()) return "already listening";
  desktop::clearSocketError();
  int port = impl_->server.bind_to_any_port(host);
  if (port < 0) {
    std::string why = desktop::socketError();
    return why.empty() ? "cannot listen on " + host : why;
  }
  impl_->port = port;
  impl_->host = host;
  impl_->finished = false;
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->server.listen_after_bind();
    impl->finished = true;
  });
  return std::nullopt;
}

std::string ContentServer::address() const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->port <= 0) return "";
  return impl_->host + ":" + std::to_string(impl_->port);
}

int ContentServer::port() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->port;
}

void ContentServer::stop() {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->thread.joinable()) return;
  // The server only takes a stop once its loop runs; a stop right after start
  // would otherwise be lost and the join would never return.
  while (!impl_->server.is_running() && !impl_->finished) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->server.stop();
  impl_->thread.join();
}

}  // namespace selvary
