// The local content server: the page tree over HTTP on the loopback interface.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/tree.h"

namespace selvary {

class ContentServer {
 public:
  // Serves the embedded tree, or the given one (which must outlive the server).
  ContentServer();
  explicit ContentServer(std::span<const TreeFile> tree);
  ~ContentServer();  // stops
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Listens on host at a port the system chooses and serves on a thread of its
  // own. Returns nothing on success, else the text of the error that kept it
  // from listening.
  std::optional<std::string> start(const std::string& host = "127.0.0.1");

  // The bound address, "127.0.0.1:PORT"; empty before a successful start.
  std::string address() const;
  int port() const;

  // Stops listening and waits for the serving thread. Idempotent.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvary
