#include "core/refresh.h"

#include "core/folder_trust.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace selvary {
namespace {

constexpr std::time_t kISTOffset = 5 * 3600 + 30 * 60;
constexpr mode_t kFileMode = 0644;
constexpr const char* kPicturePrefix = "quote-";
constexpr const char* kPictureSuffix = ".jpg";
// A file is written under this name beside itself, then renamed.
constexpr const char* kPartSuffix = ".part";

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename in folder survive a power cut.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes all of data to a file made afresh at path. Whatever had that name
// before (a link planted there among others) is removed first and never
// followed: the file is created exclusively, refusing links. On any failure
// the file is deleted, so a full disk leaves no empty or cut-short picture
// behind, and `error` says why.
bool writeWhole(const std::string& path, std::string_view data, std::string& error) {
  ::unlink(path.c_str());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int failed = 0;
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = n < 0 ? errno : ENOSPC;
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!failed && ::fsync(fd) != 0) failed = errno;
  if (::close(fd) != 0 && !failed) failed = errno;
  if (!failed) return true;
  error = std::strerror(failed);
  ::unlink(path.c_str());
  return false;
}

// Replaces the file at path with one that holds data: written and flushed to
// the disk beside it, renamed over it, and the rename itself flushed, so a
// reader, a crash or a power cut finds either the old file or the new one
// whole, never an empty or cut-short one.
bool replaceFile(const std::string& path, std::string_view data, std::string& error) {
  std::string part = path + kPartSuffix;
  if (!writeWhole(part, data, error)) return false;
  if (::rename(part.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(part.c_str());
    return false;
  }
  syncFolder(folderOf(path));
  return true;
}

std::string trimSpace(std::string_view s) {
  constexpr std::string_view space = " \t\n\v\f\r";
  std::size_t b = s.find_first_not_of(space);
  if (b == std::string_view::npos) return "";
  std::size_t e = s.find_last_not_of(space);
  return std::string(s.substr(b, e - b + 1));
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

Cycle::Cycle(CycleOps ops) : ops_(std::move(ops)) {}

std::string Cycle::dataFolder() { return ops_.home ? ops_.home() : selvary::home(); }

std::time_t Cycle::clock() { return ops_.now ? ops_.now() : std::time(nullptr); }

std::chrono::steady_clock::time_point Cycle::steadyClock() {
  return ops_.steady ? ops_.steady() : std::chrono::steady_clock::now();
}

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
  unsigned long long number = 0;
  {
    std::lock_guard lock(stateLock);
    if (rendering_) {
      // The render under way brings the picture, unless it hangs.
      if (applying_ || steadyClock() - renderStarted_ < kRenderTimeout) return;
      rendering_ = false;
      ++renderNumber_;
      fault("the page gave no answer to a render in " + std::to_string(kRenderTimeout.count()) +
            " s; it is loaded again");
    } else {
      size = ops_.screen();
      date = todayIST(clock());
      if (!force && renderKey(date, size.width, size.height) == lastKey_) return;
      rendering_ = true;
      number = ++renderNumber_;
      renderStarted_ = steadyClock();
    }
  }
  if (number == 0) {
    // The loaded page's ready signal checks again.
    if (ops_.reloadPage) ops_.reloadPage();
    return;
  }
  ops_.render(size.width, size.height, date, [this, number](const RenderResult& r) { finish(number, r); });
}

void Cycle::ready() {
  check(false);
  std::string key;
  std::string date;
  {
    std::lock_guard lock(stateLock);
    if (!ops_.link || rendering_ || !lastLink_.empty()) return;
    Screen size = ops_.screen();
    date = todayIST(clock());
    key = renderKey(date, size.width, size.height);
    // Only the picture showing is today's at this size: its link is the one
    // the daily pick gives for the date.
    if (key != lastKey_) return;
  }
  ops_.link(date, [this, key](const std::string& link) { linkFound(key, link); });
}

void Cycle::linkFound(const std::string& key, const std::string& link) {
  std::lock_guard lock(stateLock);
  // A picture applied meanwhile brought its own link.
  if (key == lastKey_ && lastLink_.empty()) lastLink_ = link;
}

void Cycle::finish(unsigned long long render, const RenderResult& result) {
  {
    std::lock_guard lock(stateLock);
    if (!rendering_ || render != renderNumber_) return;  // dropped as hung
    if (result.ok()) {
      // Until the picture is recorded, checks keep waiting for it as they
      // waited for the render.
      applying_ = true;
    } else {
      rendering_ = false;  // every answer, good or bad, opens the cycle again
    }
  }
  if (!result.ok()) {
    fault("no picture was drawn: " + result.failure);
    return;
  }
  apply(result);
}

// The picture is written and handed to the desktop without the state lock:
// a setter may need the UI thread, and the UI thread reads the state. The
// lock is taken only to record the outcome, all at once, so a check or the
// tray sees either the old picture or the new one, never half of it.
void Cycle::apply(const RenderResult& result) {
  std::string folder = dataFolder();
  std::string path = joinPath(folder, kPicturePrefix + std::to_string(clock()) + kPictureSuffix);
  // A folder that another user owns or may write is no place for a file the
  // desktop will read and the cycle will later delete.
  std::string error = folderDistrust(folder);
  if (!error.empty()) error = "the folder is not the user's alone: " + error;
  // Synced like the state that will name it: after a power cut the state
  // never names a picture that was lost.
  if (!error.empty() || !replaceFile(path, result.jpeg, error)) {
    {
      std::lock_guard lock(stateLock);
      applying_ = false;
      rendering_ = false;
    }
    fault("could not write a picture in " + folder + ": " + error);
    return;
  }

  Applied applied = ops_.setWallpaper(path);
  if (!applied.ok) {
    if (ops_.notApplied) ops_.notApplied(path, applied.reason);
    fault("the desktop did not take the picture: " + applied.reason);
  }
  // The new picture is recorded all the same, so that the same picture is
  // not drawn again every minute. The state names it before an old one goes:
  // whatever stops the program between the two, the state never names a
  // deleted picture.
  const std::string stateFile = joinPath(folder, kStateFile);
  bool recorded = replaceFile(stateFile, result.key + "\n" + path, error);
  if (!recorded) fault("could not write " + stateFile + ": " + error);

  std::vector<std::string> unused;
  {
    std::lock_guard lock(stateLock);
    // No check starts a render while this one is applied, and the hang
    // timeout spares it, so this answer is still the current one.
    const std::string previous = lastFile_;
    lastKey_ = result.key;
    lastFile_ = path;
    lastLink_ = result.link;
    // Two pictures in the same second share a name: the second has replaced
    // the first, which then is no previous picture.
    bool hasPrevious = !previous.empty() && previous != path;
    if (applied.ok && recorded) {
      unused.swap(kept_);
      if (hasPrevious) unused.push_back(previous);
    } else if (!applied.ok && recorded && !kept_.empty()) {
      // The desktop still shows a kept picture; the previous one was never shown.
      if (hasPrevious) unused.push_back(previous);
    } else if (hasPrevious) {
      // On the desktop, or named by the state file on disk: it stays until a
      // later picture is both shown and recorded.
      kept_.push_back(previous);
    }
    applying_ = false;
    rendering_ = false;
  }
  for (const std::string& old : unused) {
    if (old != path && isOwnPicture(old, folder)) ::unlink(old.c_str());
  }
  if (applied.ok && recorded) {
    std::lock_guard lock(faultLock_);
    logged_.clear();
  }
}

void Cycle::fault(const std::string& text) {
  {
    std::lock_guard lock(faultLock_);
    if (!logged_.insert(text).second) return;
  }
  if (ops_.log) ops_.log(text);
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
