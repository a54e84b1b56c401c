// A DevTools protocol connection to the browser: commands with their replies
// and the browser's events, all handed over on the UI thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "json_value.h"
#include "ui_queue.h"
#include "websocket.h"

namespace standin {


class Cdp : public std::enable_shared_from_this<Cdp> {
 public:
  // `result` is the command's result, or nothing with `error` its error text.
  using Reply = std::function<void(const JsonValue* result, const std::string& error)>;
  using Event = std::function<void(const std::string& method, const JsonValue& params, const std::string& sessionId)>;

  // Connects to the browser endpoint at host:port; nothing when it does not
  // answer within limitMs. Blocks: call it off the UI thread. Events and
  // replies are then queued for the UI thread.
  static std::shared_ptr<Cdp> open(const std::string& host, int port, std::shared_ptr<UiQueue> ui, int limitMs);
  ~Cdp();

  // UI thread, from here on.
  void onEvent(Event fn) { event_ = std::move(fn); }
  void onClosed(std::function<void()> fn) { closed_ = std::move(fn); }
  // Sends a command (params as JSON text, "{}" for none; an empty session is
  // the browser's own). `reply` may be empty.
  void send(const std::string& method, const std::string& params, const std::string& sessionId, Reply reply);
  bool alive() const { return alive_; }

 private:
  Cdp() = default;
  void dispatch(const JsonValue& message);
  void lost();

  std::shared_ptr<UiQueue> ui_;
  std::unique_ptr<WebSocket> socket_;
  bool alive_ = true;
  long long nextId_ = 0;
  std::map<long long, Reply> waiting_;
  Event event_;
  std::function<void()> closed_;
};

}  // namespace standin
