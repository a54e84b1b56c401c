/*
 * Finds the browser's socket path over HTTP, opens a WebSocket there and matches numbered commands
 * to their replies. Incoming text is parsed in the socket callback, then posted to the UI queue,
 * where dispatch hands it to a waiting reply or the event listener. The pending replies and the id
 * counter have no lock, so they must stay on the UI thread.
 */
#include "cdp.h"

namespace standin {

namespace {

constexpr const char* kVersionPath = "/json/version";
constexpr const char* kBrowserSocketKey = "webSocketDebuggerUrl";
constexpr const char* kConnectionLost = "the browser's connection ended";

// ws://host:port/devtools/browser/<id> -> /devtools/browser/<id>
std::string pathOf(const std::string& url) {
  // Searching from scheme + 3 steps over the slashes of "://". Without a scheme or a path the
  // result is empty, which makes open fail.
  size_t scheme = url.find("://");
  size_t path = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
  return path == std::string::npos ? std::string() : url.substr(path);
}

}  // namespace

std::shared_ptr<Cdp> Cdp::open(const std::string& host, int port, std::shared_ptr<UiQueue> ui, int limitMs) {
  auto version = httpGet(host, port, kVersionPath, limitMs);
  if (!version) return nullptr;
  auto info = JsonValue::parse(*version);
  std::string path = info ? pathOf(info->stringAt(kBrowserSocketKey)) : std::string();
  if (path.empty()) return nullptr;

  auto cdp = std::shared_ptr<Cdp>(new Cdp());
  cdp->ui_ = ui;
  // The callbacks hold the connection weakly, so neither the socket nor a queued task keeps it
  // alive; tasks that run after its release do nothing.
  std::weak_ptr<Cdp> weak = cdp;
  cdp->socket_ = WebSocket::connect(
      host, port, path, limitMs,
      [weak, ui](std::string text) {
        auto message = JsonValue::parse(text);
        if (!message) return;
        ui->post([weak, m = std::move(*message)] {
          if (auto self = weak.lock()) self->dispatch(m);
        });
      },
      [weak, ui] {
        ui->post([weak] {
          if (auto self = weak.lock()) self->lost();
        });
      });
  if (!cdp->socket_) return nullptr;
  return cdp;
}

Cdp::~Cdp() { socket_.reset(); }

void Cdp::send(const std::string& method, const std::string& params, const std::string& sessionId, Reply reply) {
  if (!alive_) {
    if (reply) ui_->post([reply] { reply(nullptr, kConnectionLost); });
    return;
  }
  long long id = ++nextId_;
  std::string text = "{\"id\":" + std::to_string(id) + ",\"method\":" + jsonQuote(method) +
                     ",\"params\":" + params;
  if (!sessionId.empty()) text += ",\"sessionId\":" + jsonQuote(sessionId);
  text += "}";
  // Registered before sending, so that if sendText fails, lost() answers this command too, before
  // send returns.
  if (reply) waiting_[id] = std::move(reply);
  if (!socket_->sendText(text)) lost();
}

void Cdp::dispatch(const JsonValue& message) {
  if (const JsonValue* id = message.find("id")) {
    auto found = waiting_.find(static_cast<long long>(id->number()));
    if (found == waiting_.end()) return;
    Reply reply = std::move(found->second);
    // Erased before the call, so the reply can send further commands without disturbing its own
    // entry.
    waiting_.erase(found);
    if (const JsonValue* error = message.find("error")) {
      reply(nullptr, error->stringAt("message"));
    } else {
      const JsonValue* result = message.find("result");
      static const JsonValue kEmpty = *JsonValue::parse("{}");
      reply(result ? result : &kEmpty, {});
    }
    return;
  }
  std::string method = message.stringAt("method");
  if (method.empty() || !event_) return;
  static const JsonValue kNoParams = *JsonValue::parse("{}");
  const JsonValue* params = message.find("params");
  Event fn = event_;  // a copy: the listener may let this connection go
  fn(method, params ? *params : kNoParams, message.stringAt("sessionId"));
}

void Cdp::lost() {
  if (!alive_) return;
  // Cleared before any callback runs: a reply that calls send now gets a queued error instead of
  // using the socket, and a second lost() returns at once.
  alive_ = false;
  auto waiting = std::move(waiting_);
  waiting_.clear();
  // Keeps the object alive if a reply drops the last outside reference, since closed_ is still
  // read after the loop.
  auto keep = shared_from_this();
  for (auto& [id, reply] : waiting) reply(nullptr, kConnectionLost);
  if (auto fn = closed_) fn();
}

}  // namespace standin
