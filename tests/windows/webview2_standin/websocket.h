// A small WebSocket client (RFC 6455) over Winsock, enough for the DevTools
// protocol: text messages, fragments, ping and pong, close. Client frames are
// masked. One reader thread hands each whole message (or the end of the
// connection) to the caller.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace standin {

// One HTTP GET to host:port and its body; nothing on any failure or a status
// other than 200. Waits at most `limitMs` for each step.
std::optional<std::string> httpGet(const std::string& host, int port, const std::string& path, int limitMs);

class WebSocket {
 public:
  using OnMessage = std::function<void(std::string text)>;
  using OnClosed = std::function<void()>;

  // Connects to ws://host:port/path and starts reading; nothing when the
  // connection or its handshake fails within `limitMs`. The callbacks run on
  // the reader thread; onClosed runs once, when the connection ends for any
  // reason other than close().
  static std::unique_ptr<WebSocket> connect(const std::string& host, int port, const std::string& path,
                                            int limitMs, OnMessage onMessage, OnClosed onClosed);
  // Ends the connection and waits for the reader thread.
  ~WebSocket();

  // From any thread. False when the connection is gone.
  bool sendText(const std::string& text);

 private:
  WebSocket() = default;
  bool sendFrame(unsigned char opcode, const std::string& payload);
  void read();

  SOCKET socket_ = INVALID_SOCKET;
  std::string pending_;  // bytes after the handshake's answer
  std::mutex sending_;
  std::atomic<bool> closing_{false};
  OnMessage onMessage_;
  OnClosed onClosed_;
  std::thread reader_;
};

}  // namespace standin
