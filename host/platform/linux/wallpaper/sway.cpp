// sway, and compositors that speak its IPC: "output * bg" over the socket
// named by SWAYSOCK, or "output <name> bg" for each output. The background
// lasts until sway restarts or reloads its config, which sets the one it
// starts with; after a reload the pictures are set again.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "setters.h"
#include "sway_path.h"

namespace selvary::wallpaper {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kSubscribe = 2;
// Events have the high bit set; a workspace event with change "reload"
// follows every reload of the config.
constexpr std::uint32_t kWorkspaceEvent = 0x80000000u;
constexpr const char* kReloadChange = "\"change\": \"reload\"";
// The reload watch sleeps until sway says something or goes away: an idle
// program wakes for nothing.
constexpr int kWaitForEver = -1;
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

int connectTo(const std::string& socketPath, std::string& why) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) {
    why = "the sway socket's path is too long";
    return -1;
  }
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = "no socket";
    return -1;
  }
  timeval timeout{kTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    why = "sway's socket does not answer";
    close(fd);
    return -1;
  }
  return fd;
}

bool sendMessage(int fd, std::uint32_t type, const std::string& payload) {
  // Header: magic, payload length, message type; native byte order.
  std::string message(kMagic, sizeof kMagic);
  std::uint32_t head[2] = {static_cast<std::uint32_t>(payload.size()), type};
  message.append(reinterpret_cast<const char*>(head), sizeof head);
  message += payload;
  return sendAll(fd, message.data(), message.size());
}

// One message from sway: its type and payload, or false with why set.
bool readMessage(int fd, std::uint32_t& type, std::string& payload, std::string& why) {
  char head[sizeof kMagic + 2 * sizeof(std::uint32_t)];
  if (!readAll(fd, head, sizeof head) || std::memcmp(head, kMagic, sizeof kMagic) != 0) {
    why = "sway did not answer the command";
    return false;
  }
  std::uint32_t length;
  std::memcpy(&length, head + sizeof kMagic, sizeof length);
  std::memcpy(&type, head + sizeof kMagic + sizeof length, sizeof type);
  if (length > kMaxReply) {
    why = "sway's answer is too long";
    return false;
  }
  payload.resize(length);
  if (!readAll(fd, payload.data(), length)) {
    why = "sway's answer was cut short";
    return false;
  }
  return true;
}

// Sends one command; the reply's JSON, or nothing with why set.
std::string runCommand(const std::string& socketPath, const std::string& command, std::string& why) {
  int fd = connectTo(socketPath, why);
  if (fd < 0) return "";
  std::string reply;
  std::uint32_t type = 0;
  if (!sendMessage(fd, kRunCommand, command) || !readMessage(fd, type, reply, why)) {
    if (why.empty()) why = "sway did not answer the command";
    reply.clear();
  }
  close(fd);
  return reply;
}

// One result per command: [{"success": true}], or false with an "error".
bool succeeded(const std::string& reply) {
  return reply.find("\"success\": true") != std::string::npos || reply.find("\"success\":true") != std::string::npos;
}

// The commands that set the pictures last, sent again after each reload of
// sway's config by a thread that listens for it (started once).
struct ReloadWatch {
  std::mutex lock;
  std::string socketPath;
  std::vector<std::string> commands;
  bool started = false;
};

ReloadWatch& reloadWatch() {
  static ReloadWatch* watch = new ReloadWatch;  // outlives every thread
  return *watch;
}

void listenForReloads(std::string socketPath) {
  std::string why;
  int fd = connectTo(socketPath, why);
  if (fd < 0) return;
  std::uint32_t type = 0;
  std::string payload;
  if (!sendMessage(fd, kSubscribe, "[\"workspace\"]") || !readMessage(fd, type, payload, why) || !succeeded(payload)) {
    close(fd);
    return;
  }
  ReloadWatch& watch = reloadWatch();
  while (true) {
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, kWaitForEver);
    if (ready < 0 && errno == EINTR) continue;
    // sway went away: its next start sets its own background.
    if (ready < 0 || !readMessage(fd, type, payload, why)) break;
    if (type != kWorkspaceEvent || payload.find(kReloadChange) == std::string::npos) continue;
    std::vector<std::string> commands;
    {
      std::lock_guard guard(watch.lock);
      commands = watch.commands;
    }
    for (const std::string& c : commands) runCommand(socketPath, c, why);
  }
  close(fd);
  std::lock_guard guard(watch.lock);
  watch.started = false;
}

void rememberForReloads(const std::string& socketPath, std::vector<std::string> commands) {
  ReloadWatch& watch = reloadWatch();
  std::lock_guard guard(watch.lock);
  watch.commands = std::move(commands);
  if (watch.started && watch.socketPath == socketPath) return;
  watch.started = true;
  watch.socketPath = socketPath;
  std::thread(listenForReloads, socketPath).detach();
}

// The picture as sway's "bg" takes it (its own path or a plain link to it),
// or empty with why set.
std::string bgArgument(const std::string& path, std::string& why) {
  char* absolute = realpath(path.c_str(), nullptr);
  std::string full = absolute ? absolute : path;
  std::free(absolute);
  // sway answers success even when it cannot open the file; it only logs it.
  if (access(full.c_str(), R_OK) != 0) {
    why = "the picture cannot be read";
    return "";
  }
  return swaySafePath(full, why);
}

// Output names as sway gives them ("HDMI-A-1", "HEADLESS-2"): nothing its
// parser would read as more than one word.
bool plainOutputName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

}  // namespace

// Each command on its own, so each answer tells about its own output.
WallpaperResult runAll(const std::vector<std::string>& commands) {
  const char* socketPath = std::getenv("SWAYSOCK");
  if (!socketPath || !*socketPath) return {false, "", "SWAYSOCK is not set"};
  for (const std::string& c : commands) {
    std::string why;
    std::string reply = runCommand(socketPath, c, why);
    if (!why.empty()) return {false, "", why};
    if (!succeeded(reply)) return {false, "", "sway refused the background: " + reply};
  }
  rememberForReloads(socketPath, commands);
  return {true, "", ""};
}

WallpaperResult setSway(const std::string& path) {
  std::string why;
  std::string picture = bgArgument(path, why);
  if (picture.empty()) return {false, "", why};
  return runAll({"output * bg " + picture + " fill"});
}

WallpaperResult setSwayOutputs(const std::vector<MonitorPicture>& pictures) {
  std::vector<std::string> commands;
  for (const MonitorPicture& p : pictures) {
    if (!plainOutputName(p.monitor)) return {false, "", "sway cannot take the output name " + p.monitor};
    std::string why;
    std::string picture = bgArgument(p.path, why);
    if (picture.empty()) return {false, "", why};
    commands.push_back("output " + p.monitor + " bg " + picture + " fill");
  }
  return runAll(commands);
}

}  // namespace selvary::wallpaper
