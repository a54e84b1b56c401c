#include "core/refresh.h"

#include <algorithm>
#include <vector>

#include "core/calendar.h"
#include "core/own_files.h"
#include "platform/data_folder.h"
#include "platform/files.h"

namespace selvary {
namespace {

constexpr std::time_t kISTOffset = 5 * 3600 + 30 * 60;
constexpr std::time_t kSecondsPerDay = 86400;
// The state file names a key and a few pictures; anything much longer is not
// the program's (a link to /dev/zero, a file grown by mistake) and is not read.
constexpr std::size_t kStateLimit = 64 * 1024;

using desktop::joinPath;

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Every picture a state names: its set, and what the desktop shows instead.
std::vector<std::string> namedBy(const std::optional<Showing>& state) {
  if (!state) return {};
  std::vector<std::string> names = state->files;
  if (state->shown) names.insert(names.end(), state->shown->begin(), state->shown->end());
  return names;
}

}  // namespace

std::string todayIST(std::time_t now) {
  std::time_t local = now + kISTOffset;
  // Whole days, rounded down also before 1970.
  std::time_t days = local / kSecondsPerDay - (local % kSecondsPerDay < 0 ? 1 : 0);
  return isoDate(civilFromDays(days));
}

std::string todayIST() { return todayIST(std::time(nullptr)); }

Cycle::Cycle(CycleOps ops) : ops_(std::move(ops)) {}

std::string Cycle::dataFolder() { return ops_.home ? ops_.home() : selvary::home(); }

std::time_t Cycle::clock() { return ops_.now ? ops_.now() : std::time(nullptr); }

void Cycle::restore() {
  std::string folder = dataFolder();
  std::optional<Showing> showing = readState(folder);
  if (showing) {
    std::lock_guard lock(stateLock);
    lastKey_ = showing->key;
    lastFiles_ = showing->files;
    shown_ = showing->shown.value_or(showing->files);
  }
  // A state file that is there but cannot be read or understood (another
  // program holds it open without sharing) names what no one knows: nothing
  // goes before the next picture is recorded.
  if (!showing && desktop::fileExists(joinPath(folder, kStateFile))) return;
  // What an earlier run left half done (ended in the middle of a set) goes.
  tidy(folder, namedBy(showing));
}

std::optional<Showing> Cycle::readState(const std::string& folder) {
  std::optional<std::string> text = desktop::readSmallFile(joinPath(folder, kStateFile), kStateLimit);
  return text ? readShowing(*text) : std::nullopt;
}

void Cycle::tidy(const std::string& folder, const std::vector<std::string>& keep) {
  // Files in a folder that is not the user's alone may be anyone's.
  if (!desktop::folderDistrust(folder).empty()) return;
  removeUnnamed(folder, keep);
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
  std::string error = desktop::folderDistrust(folder);
  if (!error.empty()) error = "the folder is not the user's alone: " + error;
  std::vector<std::string> files;
  for (std::size_t i = 0; error.empty() && i < pictures.size(); ++i) {
    std::string path = joinPath(folder, pictureName(made, i));
    // Synced like the state that will name it: after a power cut the state
    // never names a picture that was lost.
    if (desktop::replaceFile(path, pictures[i].second, error)) files.push_back(path);
  }
  if (!error.empty()) {
    for (const std::string& f : files) desktop::removeFile(f);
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
  // What the desktop shows from now on: the new set when it took it, else
  // what it showed before, less names the new set has taken over (sets made
  // in the same second share names).
  std::vector<std::string> shown;
  {
    std::lock_guard lock(stateLock);
    if (applied.ok) shown_ = files;
    else std::erase_if(shown_, [&files](const std::string& p) { return contains(files, p); });
    shown = shown_;
  }
  // The new pictures are recorded all the same, so that the same pictures
  // are not drawn again every minute, with what the desktop shows instead.
  // The state names them before old ones go: whatever stops the program
  // between the two, the state never names a deleted picture.
  Showing state{done.key, files, std::nullopt};
  if (!applied.ok) state.shown = shown;
  const std::string stateFile = joinPath(folder, kStateFile);
  bool recorded = desktop::replaceFile(stateFile, showingText(state), error);
  if (!recorded) fault("could not write " + stateFile + ": " + error);
  {
    std::lock_guard lock(stateLock);
    // No check starts a render while this one is applied, so this answer is
    // still the current one.
    lastKey_ = done.key;
    lastFiles_ = files;
    lastLink_ = done.link;
  }
  // Kept: the new set, what the desktop shows, and what the state file on
  // disk names (the older one, when it could not be replaced). An older one
  // that can be neither replaced nor read (another program holds it open
  // without sharing) names what no one knows: nothing goes this time. Checks
  // still wait meanwhile, so no other set is being written.
  std::optional<Showing> stated = readState(folder);
  if (recorded || stated) {
    std::vector<std::string> keep = files;
    keep.insert(keep.end(), shown.begin(), shown.end());
    std::vector<std::string> named = namedBy(stated);
    keep.insert(keep.end(), named.begin(), named.end());
    tidy(folder, keep);
  }
  {
    std::lock_guard lock(stateLock);
    rendering_ = false;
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
