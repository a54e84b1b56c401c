// The content server's request handling, fed raw bytes as one HTTP request
// over an in-memory stream: the library reads the request as it does from a
// socket and hands it to the same answering code the server uses. Every
// answer must be well formed, carry exactly the bytes it claims, and be the
// file the path names (or a part of it), a redirect to a folder, or 404.
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/server_answer.h"
#include "check.h"

namespace {

using selvary::TreeFile;

// Distinct sizes, so a Content-Range's total names one file.
const std::vector<TreeFile>& tree() {
  // The bytes step by 131, an odd number, so the low byte runs 7, 138, 13 and so on, and repeats
  // only after 256 places. A range cut one byte too early or too late therefore differs from the
  // expected slice.
  static const std::string photo = [] {
    std::string s(3000, '\0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 131 + 7);
    return s;
  }();
  static const std::vector<TreeFile> files = {
      {"index.html", "<!DOCTYPE html><title>page</title>"},
      {"app.js", "window.app=1;"},
      {"fonts.css", "@font-face{font-family:x}"},
      {"photos/285.jpg", photo},
      {"docs/index.html", "<p>docs</p>"},
      {"docs/notes.bin", std::string_view("a\0b\r\n--", 7)},
      {"empty.txt", ""},
  };
  return files;
}

const TreeFile* fileNamed(std::string_view name) {
  for (const TreeFile& f : tree())
    if (f.name == name) return &f;
  return nullptr;
}

bool isFolder(std::string_view name) {
  if (name.empty()) return true;
  for (const TreeFile& f : tree())
    if (f.name.size() > name.size() && f.name.compare(0, name.size(), name) == 0 && f.name[name.size()] == '/')
      return true;
  return false;
}

// The method as the library reads it from the request line: the first line,
// without a NUL, ending in CR LF, no longer than the library's limit, split at spaces with tabs and spaces trimmed off each
// piece and empty pieces dropped; the first piece is the method. The library
// sets the method before it checks the rest of the line, so a HEAD request
// that it turns away as malformed is still answered without a body.
constexpr std::size_t kRequestLineLimit = CPPHTTPLIB_REQUEST_URI_MAX_LENGTH;

bool isHead(std::string_view request) {
  std::string_view line = request.substr(0, request.find('\n'));
  if (line.size() == request.size()) return false;
  if (line.size() + 1 > kRequestLineLimit) return false;
  if (line.find('\0') != std::string_view::npos || line.empty() || line.back() != '\r') return false;
  line.remove_suffix(1);
  std::size_t from = 0;
  while (from <= line.size()) {
    std::size_t space = std::min(line.find(' ', from), line.size());
    std::string_view piece = line.substr(from, space - from);
    while (!piece.empty() && (piece.front() == '\t' || piece.front() == ' ')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == '\t' || piece.back() == ' ')) piece.remove_suffix(1);
    if (!piece.empty()) return piece == "HEAD";
    from = space + 1;
  }
  return false;
}

// What a request that reached the answering code names: its decoded path as
// the library read it and, for the photograph route, the photograph asked.
struct Asked {
  std::string path;
  std::string photo;
  std::string method;
};

constexpr std::string_view kPhotoRoute = "/api/lectures/calendar";
constexpr std::string_view kPhotoKey = "photo";
constexpr std::string_view kIndex = "index.html";

// The path's elements with empty and "." ones dropped and each ".." taking
// the one before it (none above the root), joined by "/", without the root.
std::string resolved(std::string_view path) {
  std::vector<std::string_view> kept;
  while (!path.empty()) {
    std::size_t slash = std::min(path.find('/'), path.size());
    std::string_view part = path.substr(0, slash);
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    path.remove_prefix(std::min(slash + 1, path.size()));
  }
  std::string out;
  for (std::string_view p : kept) out += (out.empty() ? "" : "/") + std::string(p);
  return out;
}

// The file whose bytes a 200, 206 or 416 answer to the path must carry: the
// photograph of the route; else the file the path names, or the index of
// the folder a path ending in "/" names. Null for none: then the answer is a
// redirect or 404.
const TreeFile* fileFor(const Asked& asked) {
  std::string path = asked.path;
  if (path.compare(0, kPhotoRoute.size(), kPhotoRoute) == 0) path = "/photos/" + asked.photo + ".jpg";
  // Every path is taken from the root, an empty one (a target of only a
  // fragment) too.
  if (path.empty() || path[0] != '/') path = "/" + path;
  // A path ending in "/index.html" is sent to its folder instead.
  if (path.size() >= kIndex.size() + 1 && path.compare(path.size() - kIndex.size() - 1, std::string::npos,
                                                       "/" + std::string(kIndex)) == 0)
    return nullptr;
  std::string name = resolved(path);
  if (const TreeFile* f = fileNamed(name)) return f;
  if (!path.empty() && path.back() == '/' && isFolder(name))
    return fileNamed(name.empty() ? std::string(kIndex) : name + "/" + std::string(kIndex));
  return nullptr;
}

// Reads from the caller's bytes and appends to the caller's string. It owns neither, so both must
// outlive it.
class MemoryStream : public httplib::Stream {
 public:
  MemoryStream(std::string_view in, std::string& out) : in_(in), out_(out) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  // Hands out at most what is left and moves past it. Once the input is used up it returns 0,
  // which the library takes as the end of the connection, so a truncated request ends instead of
  // waiting for more.
  ssize_t read(char* p, size_t n) override {
    n = std::min(n, in_.size());
    std::memcpy(p, in_.data(), n);
    in_.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* p, size_t n) override {
    out_.append(p, n);
    return static_cast<ssize_t>(n);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 40000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 8080;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  std::string_view in_;
  std::string& out_;
};

constexpr socket_t kNoDescriptor = 1 << 30;

// The protected entry the library's socket loop calls for each request.
class StreamServer : public httplib::Server {
 public:
  // The library sends a streamed body only while it has a listening socket;
  // a number no descriptor has stands in for one.
  StreamServer() { svr_sock_ = kNoDescriptor; }
  // The base class is destroyed after this body, so the made-up number is gone before then.
  ~StreamServer() { svr_sock_ = INVALID_SOCKET; }

  void serve(httplib::Stream& stream) {
    bool closed = false;
    // The true says that the connection closes after this request. Only one request is read, and
    // input after it is left alone.
    process_request(stream, true, closed, nullptr);
  }
};

struct Answer {
  int status = 0;
  httplib::Headers headers;
  std::string body;
};

// Gives an empty string for a missing header, so callers treat missing and empty alike. Header
// names match in any letter case, as the library's map compares them.
std::string header(const Answer& a, const char* name) {
  auto it = a.headers.find(name);
  return it == a.headers.end() ? std::string() : it->second;
}

// Splits what the server wrote into status, headers and body; the body must be
// exactly Content-Length bytes (none for HEAD).
Answer parseAnswer(std::string raw, bool head) {
  // An interim "100 Continue" may come first (a request with Expect).
  while (raw.compare(0, 10, "HTTP/1.1 1") == 0 && raw.find("\r\n\r\n") != std::string::npos)
    raw.erase(0, raw.find("\r\n\r\n") + 4);
  Answer a;
  std::size_t end = raw.find("\r\n\r\n");
  FUZZ_CHECK(end != std::string::npos, "answer without end of headers");
  FUZZ_CHECK(raw.compare(0, 9, "HTTP/1.1 ") == 0, "answer without status line");
  // The status starts right after the nine characters of "HTTP/1.1 ", and atoi stops at the space
  // behind it.
  a.status = std::atoi(raw.c_str() + 9);
  std::size_t line = raw.find("\r\n") + 2;
  // The last header's own line end sits at `end`, so the scan stops two bytes later. With
  // "HTTP/1.1 200 OK" and no headers, `end` is 15 and `line` is already 17, so the loop never
  // runs.
  while (line < end + 2) {
    std::size_t next = raw.find("\r\n", line);
    std::string h = raw.substr(line, next - line);
    std::size_t colon = h.find(": ");
    FUZZ_CHECK(colon != std::string::npos, "header line without a colon");
    a.headers.emplace(h.substr(0, colon), h.substr(colon + 2));
    line = next + 2;
  }
  a.body = raw.substr(end + 4);
  std::string length = header(a, "Content-Length");
  // An answer without Content-Length, such as a chunked one, keeps its body unchecked here.
  if (!length.empty()) {
    std::size_t expected = head ? 0 : std::strtoull(length.c_str(), nullptr, 10);
    FUZZ_CHECK(a.body.size() == expected, "body length differs from Content-Length");
  }
  return a;
}

struct Range {
  std::size_t first, last, size;
};

// Both ends are inclusive: "bytes 0-99/3000" means 100 bytes.
Range parseContentRange(const std::string& value) {
  unsigned long long first, last, size;
  int used = 0;
  // %n stores how many characters were read and does not count towards the 3. Comparing it with
  // the length refuses text after the total.
  FUZZ_CHECK(std::sscanf(value.c_str(), "bytes %llu-%llu/%llu%n", &first, &last, &size, &used) == 3 &&
                 static_cast<std::size_t>(used) == value.size(),
             "malformed Content-Range");
  // With these bounds, last - first + 1 is at least 1 and cannot wrap, and a total of 0 is
  // refused.
  FUZZ_CHECK(first <= last && last < size, "Content-Range outside the file");
  return {first, last, size};
}

void checkPart(const TreeFile& f, const Range& r, std::string_view bytes) {
  FUZZ_CHECK(r.size == f.data.size(), "Content-Range not of the file the path names");
  FUZZ_CHECK(bytes == f.data.substr(r.first, r.last - r.first + 1), "range bytes differ from the file");
}

void checkMultipart(const TreeFile& f, const Answer& a) {
  const std::string type = header(a, "Content-Type");
  const std::string prefix = "multipart/byteranges; boundary=";
  FUZZ_CHECK(type.compare(0, prefix.size(), prefix) == 0, "206 with several parts but no multipart type");
  const std::string dash = "--" + type.substr(prefix.size());
  std::string_view rest = a.body;
  std::size_t parts = 0, total = 0, size = 0;
  while (true) {
    FUZZ_CHECK(rest.substr(0, dash.size()) == dash, "part without boundary");
    rest.remove_prefix(dash.size());
    if (rest == "--\r\n") break;
    std::size_t end = rest.find("\r\n\r\n");
    FUZZ_CHECK(end != std::string_view::npos, "part without end of headers");
    std::string heads(rest.substr(0, end));
    std::size_t at = heads.find("Content-Range: ");
    FUZZ_CHECK(at != std::string::npos, "part without Content-Range");
    std::size_t eol = heads.find("\r\n", at);
    Range r = parseContentRange(heads.substr(at + 15, eol == std::string::npos ? std::string::npos : eol - at - 15));
    rest.remove_prefix(end + 4);
    std::size_t length = r.last - r.first + 1;
    FUZZ_CHECK(rest.size() >= length + 2, "part cut short");
    checkPart(f, r, rest.substr(0, length));
    FUZZ_CHECK(rest.substr(length, 2) == "\r\n", "part bytes not followed by a line end");
    rest.remove_prefix(length + 2);
    ++parts;
    total += length;
    size = r.size;
  }
  FUZZ_CHECK(parts >= 2, "multipart answer with fewer than two parts");
  // Overlapping ranges must not make the answer many times the file.
  FUZZ_CHECK(total <= size, "parts together larger than the file");
}

// Accepts an absolute path that ends in a slash, such as "/docs/". The final slash lets the "/./"
// and "/../" searches below catch a last element too, and refusing "//" rules out a target that a
// browser would read as another host.
bool locationSafe(const std::string& to) {
  if (to.empty() || to[0] != '/' || to.back() != '/') return false;
  for (std::size_t i = 0; i < to.size(); ++i) {
    unsigned char c = to[i];
    if (c == '%') {
      // Both hex digits must lie inside the string, so a "%" or "%4" at the end is refused.
      if (i + 2 >= to.size() || !std::isxdigit(static_cast<unsigned char>(to[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(to[i + 2])))
        return false;
    } else if (!std::isalnum(c) && !std::strchr("/-._~", c)) {
      return false;
    }
  }
  // A cleaned path: no empty, "." or ".." element.
  return to == "/" || (to.find("//") == std::string::npos && to.find("/./") == std::string::npos &&
                       to.find("/../") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const selvary::TreeAnswers answers(tree());
  StreamServer server;
  std::optional<Asked> asked;
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    asked = Asked{req.path, req.get_param_value(std::string(kPhotoKey).c_str()), req.method};
    answers.answer(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  std::string_view request(reinterpret_cast<const char*>(data), size);
  std::string raw;
  MemoryStream stream(request, raw);
  server.serve(stream);
  if (raw.empty()) return 0;  // the library dropped the connection

  const bool head = isHead(request);
  // A model of the library's reading that drifts from the library fails here.
  if (asked) FUZZ_CHECK(head == (asked->method == "HEAD"), "the library read another method than the model");
  Answer a = parseAnswer(raw, head);
  if (!asked) {
    FUZZ_CHECK(a.status >= 400, "the library answered a request it did not pass on without an error");
    return 0;
  }
  const TreeFile* file = fileFor(*asked);
  // The library compresses text when asked; the bytes then differ from the file.
  const bool plain = !head && header(a, "Content-Encoding").empty();
  switch (a.status) {
    case 200:
      FUZZ_CHECK(file, "200 for a path that names no file");
      if (plain) FUZZ_CHECK(a.body == file->data, "200 body is not the file the path names");
      break;
    case 206:
      FUZZ_CHECK(file, "206 for a path that names no file");
      if (!header(a, "Content-Range").empty()) {
        Range r = parseContentRange(header(a, "Content-Range"));
        FUZZ_CHECK(r.size == file->data.size(), "Content-Range not of the file the path names");
        if (plain) checkPart(*file, r, a.body);
      } else if (!head) {
        checkMultipart(*file, a);
      }
      break;
    case 301:
      FUZZ_CHECK(!file, "a redirect instead of the file the path names");
      FUZZ_CHECK(locationSafe(header(a, "Location")), "unsafe or uncleaned Location");
      break;
    case 404:
      FUZZ_CHECK(!file, "404 for a path that names a file");
      break;
    case 416:
      FUZZ_CHECK(file, "416 for a path that names no file");
      FUZZ_CHECK(header(a, "Content-Range") == "bytes */" + std::to_string(file->data.size()),
                 "416 without the file's size");
      break;
    default:
      FUZZ_CHECK(false, "unexpected status");
  }
  return 0;
}
