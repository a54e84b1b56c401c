// sway, and compositors that speak its IPC: "output * bg" over the socket
// named by SWAYSOCK. The background lasts until sway restarts; its config
// sets the one it starts with.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "setters.h"
#include "sway_path.h"

namespace selvary::wallpaper {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kRunCommand = 0;
// Large enough for any answer to one command.
constexpr std::uint32_t kMaxReply = 1 << 20;
constexpr int kTimeoutSeconds = 10;

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = read(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Sends one command; the reply's JSON, or nothing with why set.
std::string runCommand(const std::string& socketPath, const std::string& command, std::string& why) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) {
    why = "the sway socket's path is too long";
    return "";
  }
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = "no socket";
    return "";
  }
  timeval timeout{kTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    why = "sway's socket does not answer";
  } else {
    // Header: magic, payload length, message type; native byte order.
    std::string message(kMagic, sizeof kMagic);
    std::uint32_t head[2] = {static_cast<std::uint32_t>(command.size()), kRunCommand};
    message.append(reinterpret_cast<const char*>(head), sizeof head);
    message += command;
    char answerHead[sizeof kMagic + sizeof head];
    if (!sendAll(fd, message.data(), message.size()) || !readAll(fd, answerHead, sizeof answerHead) ||
        std::memcmp(answerHead, kMagic, sizeof kMagic) != 0) {
      why = "sway did not answer the command";
    } else {
      std::uint32_t length;
      std::memcpy(&length, answerHead + sizeof kMagic, sizeof length);
      if (length > kMaxReply) {
        why = "sway's answer is too long";
      } else {
        reply.resize(length);
        if (!readAll(fd, reply.data(), length)) why = "sway's answer was cut short";
      }
    }
  }
  close(fd);
  return reply;
}

}  // namespace

WallpaperResult setSway(const std::string& path) {
  const char* socketPath = std::getenv("SWAYSOCK");
  if (!socketPath || !*socketPath) return {false, "", "SWAYSOCK is not set"};
  char* absolute = realpath(path.c_str(), nullptr);
  std::string full = absolute ? absolute : path;
  std::free(absolute);
  // sway answers success even when it cannot open the file; it only logs it.
  if (access(full.c_str(), R_OK) != 0) return {false, "", "the picture cannot be read"};
  std::string why;
  std::string safe = swaySafePath(full, why);
  if (safe.empty()) return {false, "", why};
  std::string reply = runCommand(socketPath, "output * bg " + safe + " fill", why);
  if (!why.empty()) return {false, "", why};
  // One result per command: [{"success": true}], or false with an "error".
  if (reply.find("\"success\": true") == std::string::npos && reply.find("\"success\":true") == std::string::npos)
    return {false, "", "sway refused the background: " + reply};
  return {true, "", ""};
}

}  // namespace selvary::wallpaper
