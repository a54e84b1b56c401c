/*
 * Fetches a body over plain HTTP and runs a WebSocket connection, both on sockets from dial() and
 * with the same small header parsing. connect() sends the upgrade request, checks the server's
 * answer, then starts a thread in read(), which cuts the byte stream into frames and joins them
 * into messages. Callers and the reader both send through sendFrame(), where a mutex keeps frames
 * whole. closing_ tells the reader whether the end came from the destructor or from elsewhere.
 */
#include "websocket.h"

#include <ws2tcpip.h>
#include <bcrypt.h>

#include <cstring>
#include <random>
#include <vector>

namespace standin {

namespace {

// Joined to the key before hashing in connect(); the server does the same, so a changed character
// makes the handshake fail.
constexpr const char* kAcceptSuffix = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr unsigned char kContinuation = 0x0, kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9, kPong = 0xA;
// The largest message taken: a picture's data URL is a few megabytes.
constexpr unsigned long long kMaxMessage = 256ull << 20;
constexpr size_t kReadChunk = 64 * 1024;

// Three bytes become four characters, with = filling a short last group. The single byte 0x4D
// gives TQ==, and a 20-byte digest gives 28 characters.
std::string base64(const unsigned char* data, size_t n) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < n; i += 3) {
    unsigned v = data[i] << 16 | (i + 1 < n ? data[i + 1] << 8 : 0) | (i + 2 < n ? data[i + 2] : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < n ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::optional<std::string> sha1(const std::string& text) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0) != 0) return std::nullopt;
  BCRYPT_HASH_HANDLE hash = nullptr;
  unsigned char digest[20];
  bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
            BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())),
                           static_cast<ULONG>(text.size()), 0) == 0 &&
            BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (!ok) return std::nullopt;
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::mt19937& randomBytes() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

bool startWinsock() {
  static bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// The limit holds for a single send or recv, not for a whole exchange, and 0 means no limit.
void setLimit(SOCKET s, int limitMs) {
  DWORD ms = static_cast<DWORD>(limitMs);
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

// A connected socket, or INVALID_SOCKET; the connection waits at most limitMs.
SOCKET dial(const std::string& host, int port, int limitMs) {
  if (!startWinsock()) return INVALID_SOCKET;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    return INVALID_SOCKET;
  }
  SOCKET s = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  if (s != INVALID_SOCKET) {
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    // On a non-blocking socket connect returns before the connection is made, so its result says
    // nothing yet; select below waits for the outcome. Winsock reports a refused connection in the
    // failed set, which ends the wait early.
    connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen));
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    // A limit of 2500 ms becomes 2 seconds and 500000 microseconds.
    timeval wait{limitMs / 1000, (limitMs % 1000) * 1000};
    bool connected = select(0, nullptr, &writable, &failed, &wait) > 0 && FD_ISSET(s, &writable);
    // Back to blocking, since sendAll() and the recv loops count on calls that wait, within the
    // limits from setLimit().
    u_long blocking = 0;
    ioctlsocket(s, FIONBIO, &blocking);
    if (connected) {
      setLimit(s, limitMs);
      BOOL noDelay = TRUE;
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    } else {
      closesocket(s);
      s = INVALID_SOCKET;
    }
  }
  freeaddrinfo(found);
  return s;
}

// send may take less than offered, so the loop goes on from where the last call stopped; pieces
// are capped at 1 GiB because the length is an int. After false, part of the data may already be
// out.
bool sendAll(SOCKET s, const char* data, size_t n) {
  while (n > 0) {
    int sent = send(s, data, static_cast<int>(n < 1u << 30 ? n : 1u << 30), 0);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

// Reads until the end of the headers; `head` gets them, `rest` what followed.
bool readHead(SOCKET s, std::string& head, std::string& rest) {
  std::string got;
  char chunk[4096];
  for (;;) {
    size_t end = got.find("\r\n\r\n");
    if (end != std::string::npos) {
      // head keeps the line end of its last header, because headerValue() needs it to find where
      // the value stops.
      head = got.substr(0, end + 2);
      rest = got.substr(end + 4);
      return true;
    }
    if (got.size() > 64 * 1024) return false;
    int n = recv(s, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    got.append(chunk, static_cast<size_t>(n));
  }
}

int statusOf(const std::string& head) {
  // "HTTP/1.1 200 OK"
  size_t space = head.find(' ');
  return space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
}

// Matches names without regard to case and starts after the first line end, so the status line is
// not searched. The colon test keeps a longer name with the same beginning from matching; an
// absent header gives an empty string.
std::string headerValue(const std::string& head, const std::string& name) {
  size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    if (head.size() - at > name.size() && _strnicmp(head.c_str() + at, name.c_str(), name.size()) == 0 &&
        head[at + name.size()] == ':') {
      size_t start = head.find_first_not_of(' ', at + name.size() + 1);
      size_t end = head.find("\r\n", at);
      return head.substr(start, end - start);
    }
  }
  return {};
}

}  // namespace

std::optional<std::string> httpGet(const std::string& host, int port, const std::string& path, int limitMs) {
  SOCKET s = dial(host, port, limitMs);
  if (s == INVALID_SOCKET) return std::nullopt;
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                        "\r\nConnection: close\r\n\r\n";
  std::string head, body;
  bool ok = sendAll(s, request.data(), request.size()) && readHead(s, head, body) && statusOf(head) == 200;
  if (ok) {
    size_t length = std::strtoul(headerValue(head, "Content-Length").c_str(), nullptr, 10);
    char chunk[4096];
    // Without a Content-Length the body runs until the connection ends, which the request asks for
    // with Connection: close. With a length of 500, an end after 300 bytes leaves the loop and
    // makes the result nothing.
    while (body.size() < length || (length == 0 && headerValue(head, "Content-Length").empty())) {
      int n = recv(s, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      body.append(chunk, static_cast<size_t>(n));
    }
    ok = length == 0 || body.size() >= length;
  }
  closesocket(s);
  if (!ok) return std::nullopt;
  return body;
}

std::unique_ptr<WebSocket> WebSocket::connect(const std::string& host, int port, const std::string& path,
                                              int limitMs, OnMessage onMessage, OnClosed onClosed) {
  SOCKET s = dial(host, port, limitMs);
  if (s == INVALID_SOCKET) return nullptr;
  unsigned char nonce[16];
  for (unsigned char& b : nonce) b = static_cast<unsigned char>(randomBytes()());
  std::string key = base64(nonce, sizeof nonce);
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                        "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  std::string head, rest;
  auto expected = sha1(key + kAcceptSuffix);
  bool ok = expected && sendAll(s, request.data(), request.size()) && readHead(s, head, rest) &&
            statusOf(head) == 101 &&
            headerValue(head, "Sec-WebSocket-Accept") ==
                base64(reinterpret_cast<const unsigned char*>(expected->data()), expected->size());
  if (!ok) {
    closesocket(s);
    return nullptr;
  }
  // Messages come whenever the browser sends them: no limit on reading.
  DWORD forever = 0;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&forever), sizeof forever);
  std::unique_ptr<WebSocket> ws(new WebSocket());
  ws->socket_ = s;
  // The server's first frames may have come along with its headers; read() starts from these
  // bytes.
  ws->pending_ = std::move(rest);
  ws->onMessage_ = std::move(onMessage);
  ws->onClosed_ = std::move(onClosed);
  // Started last, since read() uses the fields above without a lock. A message may reach onMessage
  // before connect() has returned.
  ws->reader_ = std::thread([w = ws.get()] { w->read(); });
  return ws;
}

WebSocket::~WebSocket() {
  // Set before the connection goes down, so the reader ends without calling onClosed_. The
  // shutdown releases a waiting recv, and the join keeps the members alive until read() is done,
  // so this must not run on the reader thread itself.
  closing_ = true;
  sendFrame(kClose, std::string("\x03\xE8", 2));  // 1000: normal closure
  shutdown(socket_, SD_BOTH);
  closesocket(socket_);
  if (reader_.joinable()) reader_.join();
}

bool WebSocket::sendText(const std::string& text) { return sendFrame(kText, text); }

bool WebSocket::sendFrame(unsigned char opcode, const std::string& payload) {
  std::string frame;
  frame += static_cast<char>(0x80 | opcode);  // FIN: one frame a message
  size_t n = payload.size();
  // The length takes one, three or nine bytes: 100 fits in the byte itself, 300 goes as 126 then
  // 01 2C, and 70000 as 127 then eight bytes, high byte first. The 0x80 here marks the frame as
  // masked.
  if (n < 126) {
    frame += static_cast<char>(0x80 | n);
  } else if (n <= 0xFFFF) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(n >> 8);
    frame += static_cast<char>(n & 0xFF);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((static_cast<unsigned long long>(n) >> shift) & 0xFF);
  }
  unsigned char mask[4];
  // Held through the whole send, as the reader's pong and a caller's text may come at the same
  // time and must not mix.
  std::lock_guard<std::mutex> hold(sending_);
  for (unsigned char& b : mask) b = static_cast<unsigned char>(randomBytes()());
  frame.append(reinterpret_cast<char*>(mask), 4);
  size_t start = frame.size();
  frame += payload;
  for (size_t i = 0; i < n; ++i) frame[start + i] = static_cast<char>(frame[start + i] ^ mask[i % 4]);
  return sendAll(socket_, frame.data(), frame.size());
}

void WebSocket::read() {
  std::string buffer = std::move(pending_);
  std::string message;
  bool inMessage = false;
  std::vector<char> chunk(kReadChunk);
  // Fills buffer to at least n bytes, counted from the start of the current frame; bytes read
  // beyond that stay for the next one.
  auto need = [&](size_t n) {
    while (buffer.size() < n) {
      int got = recv(socket_, chunk.data(), static_cast<int>(chunk.size()), 0);
      if (got <= 0) return false;
      buffer.append(chunk.data(), static_cast<size_t>(got));
    }
    return true;
  };
  for (;;) {
    if (!need(2)) break;
    auto b0 = static_cast<unsigned char>(buffer[0]), b1 = static_cast<unsigned char>(buffer[1]);
    bool fin = b0 & 0x80;
    unsigned char opcode = b0 & 0x0F;
    bool masked = b1 & 0x80;
    unsigned long long length = b1 & 0x7F;
    size_t header = 2;
    if (length == 126 || length == 127) {
      size_t extra = length == 126 ? 2 : 8;
      if (!need(header + extra)) break;
      length = 0;
      for (size_t i = 0; i < extra; ++i) length = length << 8 | static_cast<unsigned char>(buffer[header + i]);
      header += extra;
    }
    unsigned char mask[4] = {};
    if (masked) {  // servers do not mask, but a masked frame is still readable
      if (!need(header + 4)) break;
      std::memcpy(mask, buffer.data() + header, 4);
      header += 4;
    }
    // The length is tested first, so an oversized frame is turned down before read() waits for its
    // payload.
    if (length > kMaxMessage || !need(header + length)) break;
    std::string payload = buffer.substr(header, length);
    buffer.erase(0, header + length);
    if (masked) {
      for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
    }
    // Control frames may come between the fragments of a message, so ping and pong leave message
    // and inMessage as they are.
    if (opcode == kPing) {
      sendFrame(kPong, payload);
      continue;
    }
    if (opcode == kPong) continue;
    if (opcode == kClose) {
      sendFrame(kClose, payload.substr(0, 2));
      break;
    }
    if (opcode == kText || opcode == kBinary) {
      message = std::move(payload);
      inMessage = true;
    } else if (opcode == kContinuation && inMessage) {
      message += payload;
    } else {
      break;  // a continuation of nothing: the stream is broken
    }
    // Limits the sum of the fragments: 200 MiB and 100 MiB both pass the frame test but together
    // exceed 256 MiB.
    if (message.size() > kMaxMessage) break;
    if (fin) {
      inMessage = false;
      onMessage_(std::move(message));
      message.clear();
    }
  }
  if (!closing_ && onClosed_) onClosed_();
}

}  // namespace standin
