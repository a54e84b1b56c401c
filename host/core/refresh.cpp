#include "core/refresh.h"

#include "core/folder_trust.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
// Between a set's time and a further picture's number.
constexpr char kSetSeparator = '-';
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

// True for a picture the cycle itself writes: "quote-" + digits, for a
// further picture of the same set "-" + digits, + ".jpg", directly inside the
// data folder. The previous pictures' paths come from a file anyone running
// as the user can edit, so nothing else is ever deleted.
bool isOwnPicture(const std::string& path, const std::string& folder) {
  std::string prefix = joinPath(folder, kPicturePrefix);
  std::string_view suffix = kPictureSuffix;
  if (path.size() <= prefix.size() + suffix.size()) return false;
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  if (path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  std::string_view middle(path.data() + prefix.size(), path.size() - prefix.size() - suffix.size());
  std::size_t dash = middle.find(kSetSeparator);
  auto digits = [](std::string_view d) {
    return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string_view::npos) return digits(middle);
  return digits(middle.substr(0, dash)) && digits(middle.substr(dash + 1));
}

// The file of the index-th picture of a set made at `time`: the first one as
// a single picture has always been named, the others after it.
std::string pictureName(std::time_t time, std::size_t index) {
  std::string name = kPicturePrefix + std::to_string(time);
  if (index > 0) name += kSetSeparator + std::to_string(index);
  return name + kPictureSuffix;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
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

void Cycle::restore() {
  std::ifstream in(joinPath(dataFolder(), kStateFile), std::ios::binary);
  if (!in) return;
  std::stringstream buf;
  buf << in.rdbuf();
  std::string text = buf.str();
  std::optional<Showing> showing = readShowing(text);
  if (!showing) return;
  std::lock_guard lock(stateLock);
  lastKey_ = showing->key;
  lastFiles_ = showing->files;
}

Layout Cycle::layout() {
  Layout monitors = ops_.monitors ? ops_.monitors() : Layout{};
  if (!monitors.empty()) return monitors;
  Screen size = ops_.screen();
  Monitor only;
  only.width = size.width;
  only.height = size.height;
  return {only};
}

void Cycle::check(bool force) {
  Size size;
  std::string date;
  unsigned long long number = 0;
  {
    std::lock_guard lock(stateLock);
    // The render under way, or the pictures being applied, bring the picture.
    if (rendering_) return;
    Layout monitors = layout();
    date = todayIST(clock());
    std::string key = layoutKey(date, monitors);
    if (!force && key == lastKey_) return;
    rendering_ = true;
    number = ++renderNumber_;
    std::vector<Size> sizes = pageSizes(monitors);
    // A screen without pixels is asked for all the same: the page answers.
    if (sizes.empty()) sizes.push_back({monitors[0].width, monitors[0].height});
    size = sizes[0];
    pending_ = {std::move(monitors), date, std::move(key), std::move(sizes), {}, ""};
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
    date = todayIST(clock());
    key = layoutKey(date, layout());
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
  Size next;
  std::string date;
  Pending done;
  {
    std::lock_guard lock(stateLock);
    if (!rendering_ || render != renderNumber_) return;
    if (!result.ok()) {
      rendering_ = false;  // every answer, good or bad, opens the cycle again
    } else {
      Pending& p = pending_;
      if (p.pages.empty()) p.link = result.link;
      p.pages.emplace_back(p.sizes[p.pages.size()], result.jpeg);
      if (p.pages.size() == p.sizes.size()) {
        // Until the pictures are recorded, checks keep waiting for them as
        // they waited for the render.
        done = std::move(p);
        p = {};
      } else {
        // The next size: the same render.
        next = p.sizes[p.pages.size()];
        date = p.date;
      }
    }
  }
  if (!result.ok()) {
    fault("no picture was drawn: " + result.failure);
    return;
  }
  if (done.pages.empty()) {
    ops_.render(next.width, next.height, date, [this, render](const RenderResult& r) { finish(render, r); });
    return;
  }
  apply(std::move(done));
}

// The pictures are written and handed to the desktop without the state lock:
// a setter may need the UI thread, and the UI thread reads the state. The
// lock is taken only to record the outcome, all at once, so a check or the
// tray sees either the old pictures or the new ones, never half of them.
void Cycle::apply(Pending done) {
  std::string folder = dataFolder();
  const std::time_t made = clock();
  PagePictures pictures = done.pages;
  const bool several = needsSpanned(done.layout);
  if (several && ops_.compose) {
    RenderResult spanned = ops_.compose(done.layout, done.pages);
    if (spanned.ok()) pictures.emplace_back(Size{}, std::move(spanned.jpeg));
    else fault("no picture of the whole layout was made: " + spanned.failure);
  }
  // A folder that another user owns or may write is no place for a file the
  // desktop will read and the cycle will later delete.
  std::string error = folderDistrust(folder);
  if (!error.empty()) error = "the folder is not the user's alone: " + error;
  std::vector<std::string> files;
  for (std::size_t i = 0; error.empty() && i < pictures.size(); ++i) {
    std::string path = joinPath(folder, pictureName(made, i));
    // Synced like the state that will name it: after a power cut the state
    // never names a picture that was lost.
    if (replaceFile(path, pictures[i].second, error)) files.push_back(path);
  }
  if (!error.empty()) {
    for (const std::string& f : files) ::unlink(f.c_str());
    {
      std::lock_guard lock(stateLock);
      rendering_ = false;
    }
    fault("could not write a picture in " + folder + ": " + error);
    return;
  }

  Applied applied;
  if (!several || !ops_.setWallpapers) {
    applied = ops_.setWallpaper(files[0]);
  } else {
    PictureSet set;
    for (const Monitor& m : done.layout) {
      for (std::size_t i = 0; i < done.pages.size(); ++i) {
        if (done.pages[i].first == Size{m.width, m.height}) set.monitors.push_back({m, files[i]});
      }
    }
    if (pictures.size() > done.pages.size()) set.spanned = files.back();
    applied = ops_.setWallpapers(set);
  }
  if (!applied.ok) {
    if (ops_.notApplied) ops_.notApplied(files[0], applied.reason);
    fault("the desktop did not take the picture: " + applied.reason);
  }
  // The new pictures are recorded all the same, so that the same pictures
  // are not drawn again every minute. The state names them before old ones
  // go: whatever stops the program between the two, the state never names a
  // deleted picture.
  const std::string stateFile = joinPath(folder, kStateFile);
  bool recorded = replaceFile(stateFile, showingText({done.key, files}), error);
  if (!recorded) fault("could not write " + stateFile + ": " + error);

  std::vector<std::string> unused;
  {
    std::lock_guard lock(stateLock);
    // No check starts a render while this one is applied, so this answer is
    // still the current one.
    // Sets made in the same second share names: the new ones have replaced
    // those, which then are no previous pictures.
    std::vector<std::string> previous;
    for (const std::string& p : lastFiles_) {
      if (!contains(files, p)) previous.push_back(p);
    }
    lastKey_ = done.key;
    lastFiles_ = files;
    lastLink_ = done.link;
    if (applied.ok && recorded) {
      unused.swap(kept_);
      unused.insert(unused.end(), previous.begin(), previous.end());
    } else if (!applied.ok && recorded && !kept_.empty()) {
      // The desktop still shows kept pictures; the previous ones were never shown.
      unused = previous;
    } else {
      // On the desktop, or named by the state file on disk: they stay until
      // a later set is both shown and recorded.
      kept_.insert(kept_.end(), previous.begin(), previous.end());
    }
    rendering_ = false;
  }
  for (const std::string& old : unused) {
    if (!contains(files, old) && isOwnPicture(old, folder)) ::unlink(old.c_str());
  }
  if (applied.ok && recorded) {
    std::lock_guard lock(faultLock_);
    logged_.clear();
  }
  // Monitors that changed (or a day that began) while these pictures were
  // drawn are drawn for at once, not at the next tick.
  if (layoutKey(todayIST(clock()), layout()) != done.key) check(false);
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
  return {lastKey_, lastFiles_.empty() ? "" : lastFiles_[0], lastFiles_, lastLink_, rendering_};
}

}  // namespace selvary
