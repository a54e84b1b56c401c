#include "core/refresh.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace selvary {
namespace {

constexpr std::time_t kISTOffset = 5 * 3600 + 30 * 60;
constexpr mode_t kFileMode = 0644;
constexpr const char* kPicturePrefix = "quote-";
constexpr const char* kPictureSuffix = ".jpg";

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Creates or truncates the file and writes all of data; false on any failure.
// A partly written file is left where it is.
bool writeFile(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
  if (fd < 0) return false;
  bool ok = true;
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

std::string trimSpace(std::string_view s) {
  constexpr std::string_view space = " \t\n\v\f\r";
  std::size_t b = s.find_first_not_of(space);
  if (b == std::string_view::npos) return "";
  std::size_t e = s.find_last_not_of(space);
  return std::string(s.substr(b, e - b + 1));
}

// A JPEG opens with the start-of-image marker followed by another marker. An
// answer that decodes to anything else would become a broken wallpaper and
// cost the last good picture, so it counts as a failed render.
bool isJpeg(const std::string& bytes) {
  return bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
}

// True for a picture the cycle itself writes: "quote-" + digits + ".jpg"
// directly inside the data folder. The previous picture's path comes from a
// file anyone running as the user can edit, so nothing else is ever deleted.
bool isOwnPicture(const std::string& path, const std::string& folder) {
  std::string prefix = joinPath(folder, kPicturePrefix);
  std::string_view suffix = kPictureSuffix;
  if (path.size() <= prefix.size() + suffix.size()) return false;
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  if (path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  for (std::size_t i = prefix.size(); i < path.size() - suffix.size(); ++i) {
    if (path[i] < '0' || path[i] > '9') return false;
  }
  return true;
}

}  // namespace

std::string todayIST(std::time_t now) {
  std::time_t local = now + kISTOffset;
  std::tm t{};
  gmtime_r(&local, &t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return buf;
}

std::string todayIST() { return todayIST(std::time(nullptr)); }

std::string renderKey(std::string_view date, int width, int height) {
  return std::string(date) + "|" + std::to_string(width) + "x" + std::to_string(height);
}

std::string runScript(int width, int height, std::string_view date) {
  std::string quoted = "\"";
  for (unsigned char c : date) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      quoted += esc;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  quoted += '"';
  return "window.svRun(" + std::to_string(width) + "," + std::to_string(height) + "," + quoted + ")";
}

std::optional<std::string> decodeBase64(std::string_view text) {
  static const std::array<int, 256> value = [] {
    std::array<int, 256> v{};
    v.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(alphabet[i])] = i;
    return v;
  }();

  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') clean += c;
  }
  if (clean.size() % 4 != 0) return std::nullopt;

  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t i = 0; i < clean.size(); i += 4) {
    bool last = i + 4 == clean.size();
    int pad = 0;
    if (last && clean[i + 3] == '=') pad = clean[i + 2] == '=' ? 2 : 1;
    int q[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 - pad; ++k) {
      q[k] = value[static_cast<unsigned char>(clean[i + k])];
      if (q[k] < 0) return std::nullopt;  // also "=" anywhere but the end
    }
    std::uint32_t n = (q[0] << 18) | (q[1] << 12) | (q[2] << 6) | q[3];
    out += static_cast<char>(n >> 16);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

Cycle::Cycle(CycleOps ops) : ops_(std::move(ops)) {}

std::string Cycle::dataFolder() { return ops_.home ? ops_.home() : selvary::home(); }

std::time_t Cycle::clock() { return ops_.now ? ops_.now() : std::time(nullptr); }

void Cycle::restore() {
  std::ifstream in(joinPath(dataFolder(), kStateFile), std::ios::binary);
  if (!in) return;
  std::stringstream buf;
  buf << in.rdbuf();
  std::string text = buf.str();
  std::size_t lf = text.find('\n');
  if (lf == std::string::npos) return;
  std::lock_guard lock(stateLock);
  lastKey_ = text.substr(0, lf);
  lastFile_ = trimSpace(std::string_view(text).substr(lf + 1));
}

void Cycle::check(bool force) {
  Screen size;
  std::string date;
  {
    std::lock_guard lock(stateLock);
    if (rendering_) return;  // the render under way brings the picture
    size = ops_.screen();
    date = todayIST(clock());
    if (!force && renderKey(date, size.width, size.height) == lastKey_) return;
    rendering_ = true;
  }
  ops_.runPage(runScript(size.width, size.height, date));
}

void Cycle::done(const std::string& key, const std::string& dataUrl, const std::string& link) {
  // Held to the end, so a check or the tray never sees a half-applied picture.
  std::lock_guard lock(stateLock);
  rendering_ = false;  // every answer, good or bad, opens the cycle again

  std::size_t comma = dataUrl.find(',');
  if (comma == std::string::npos) return;
  std::optional<std::string> picture = decodeBase64(std::string_view(dataUrl).substr(comma + 1));
  if (!picture || !isJpeg(*picture)) return;

  std::string folder = dataFolder();
  std::string path = joinPath(folder, kPicturePrefix + std::to_string(clock()) + kPictureSuffix);
  if (!writeFile(path, *picture)) return;

  ops_.setWallpaper(path);

  // Two pictures in the same second share a name: the second has replaced the
  // first, which must then not be deleted.
  if (!lastFile_.empty() && lastFile_ != path && isOwnPicture(lastFile_, folder)) {
    ::unlink(lastFile_.c_str());
  }

  lastKey_ = key;
  lastFile_ = path;
  lastLink_ = link;

  writeFile(joinPath(dataFolder(), kStateFile), key + "\n" + path);
}

std::string Cycle::lastLink() {
  std::lock_guard lock(stateLock);
  return lastLink_;
}

CycleState Cycle::state() {
  std::lock_guard lock(stateLock);
  return {lastKey_, lastFile_, lastLink_, rendering_};
}

}  // namespace selvary
