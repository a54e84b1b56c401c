// The refresh cycle driven through fakes: a page that only records what it is
// asked and answers when told, a wallpaper setter that records paths, settable
// screen and clocks, a log, and a data folder in a temporary directory; and
// the reading of the page's answers.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "core/refresh.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace selvary;

namespace {

// 2026-12-01 00:00:00 UTC, 05:30 in India.
constexpr std::time_t kDay = 1796083200;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// The number of the file a name leads to (its inode, or its index on the
// volume on Windows): a file renamed over the name brings another.
std::optional<unsigned long long> fileNumber(const fs::path& p) {
#ifdef _WIN32
  HANDLE h = CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  bool read = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!read) return std::nullopt;
  return static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
#else
  struct stat st{};
  if (stat(p.c_str(), &st) != 0) return std::nullopt;
  return st.st_ino;
#endif
}

// The bytes of a picture as the cycle sees them: a JPEG's opening markers and
// then a text that tells the pictures of a test apart.
std::string jpeg(const std::string& text) { return "\xFF\xD8\xFF" + text; }

// "data:image/jpeg;base64," + the Base64 of the picture jpeg(text).
std::string dataUrl(const std::string& text) {
  const std::string bytes = jpeg(text);
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "data:image/jpeg;base64,";
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    out += {a[n >> 18], a[(n >> 12) & 63], a[(n >> 6) & 63], a[n & 63]};
  }
  if (bytes.size() - i == 1) {
    unsigned n = (unsigned char)bytes[i] << 16;
    out += {a[n >> 18], a[(n >> 12) & 63], '=', '='};
  } else if (bytes.size() - i == 2) {
    unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += {a[n >> 18], a[(n >> 12) & 63], a[(n >> 6) & 63], '='};
  }
  return out;
}

RenderResult picture(const std::string& key, const std::string& text, const std::string& link = "") {
  RenderResult r;
  r.key = key;
  r.jpeg = jpeg(text);
  r.link = link;
  return r;
}

class TempDir {
 public:
  TempDir() : path_(test::makeTempFolder("selvary-test")) {}
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The desktop around the cycle, faked: the page only records what it is asked
// and answers when the test says so.
struct Desk {
  struct Request {
    int width, height;
    std::string date;
    std::function<void(const RenderResult&)> finished;
  };
  struct LinkRequest {
    std::string date;
    std::function<void(const std::string&)> finished;
  };

  TempDir tmp;
  fs::path folder = tmp.path() / "Venrald Selvary";
  std::vector<Request> renders;
  std::vector<LinkRequest> links;
  std::vector<std::string> wallpapers;
  Applied wallpaperAnswer;
  std::vector<std::string> notApplied;
  std::vector<std::string> logged;
  Screen size{1920, 1080};
  std::time_t now = kDay;

  CycleOps ops() {
    CycleOps o;
    o.render = [this](int w, int h, const std::string& date, std::function<void(const RenderResult&)> f) {
      renders.push_back({w, h, date, std::move(f)});
    };
    o.link = [this](const std::string& date, std::function<void(const std::string&)> f) {
      links.push_back({date, std::move(f)});
    };
    o.setWallpaper = [this](const std::string& p) {
      wallpapers.push_back(p);
      return wallpaperAnswer;
    };
    o.notApplied = [this](const std::string& p, const std::string& why) { notApplied.push_back(p + " " + why); };
    o.screen = [this] { return size; };
    o.now = [this] { return now; };
    o.home = [this] {
      std::error_code ignored;
      fs::create_directories(folder, ignored);
      return folder.string();
    };
    o.log = [this](const std::string& text) { logged.push_back(text); };
    return o;
  }
  std::string picture(std::time_t t) const { return (folder / ("quote-" + std::to_string(t) + ".jpg")).string(); }
  std::string key() const { return renderKey(todayIST(now), size.width, size.height); }
  // The page answers the latest request.
  void answer(const RenderResult& r) { renders.back().finished(r); }
};

class CycleTest : public ::testing::Test {
 protected:
  // Runs one whole road: a check that the page answers with a picture.
  void drawAndApply(bool force, const std::string& bytes) {
    std::size_t asked = desk.renders.size();
    cycle.check(force);
    ASSERT_EQ(desk.renders.size(), asked + 1) << "the page was not asked";
    desk.answer(picture(desk.key(), bytes, "https://example.org/talk#t=42"));
  }

  Desk desk;
  Cycle cycle{desk.ops()};
};

TEST_F(CycleTest, FirstCheckAsksThePageAndTheAnswerIsApplied) {
  cycle.check(false);
  ASSERT_EQ(desk.renders.size(), 1u);
  EXPECT_EQ(desk.renders[0].width, 1920);
  EXPECT_EQ(desk.renders[0].height, 1080);
  EXPECT_EQ(desk.renders[0].date, "2026-12-01");
  EXPECT_TRUE(cycle.state().rendering);

  desk.answer(picture("2026-12-01|1920x1080", "picture\xFF\xD9", "https://example.org/talk"));
  std::string path = desk.picture(kDay);
  EXPECT_EQ(path, (desk.folder / "quote-1796083200.jpg").string());
  EXPECT_EQ(readFile(path), jpeg("picture\xFF\xD9"));
  EXPECT_EQ(desk.wallpapers, std::vector<std::string>{path});
  EXPECT_EQ(readFile(desk.folder / "showing.txt"), "2026-12-01|1920x1080\n" + path);
  CycleState s = cycle.state();
  EXPECT_EQ(s.lastKey, "2026-12-01|1920x1080");
  EXPECT_EQ(s.lastFile, path);
  EXPECT_EQ(s.lastLink, "https://example.org/talk");
  EXPECT_FALSE(s.rendering);
  EXPECT_TRUE(desk.logged.empty());
  EXPECT_TRUE(desk.notApplied.empty());
}

TEST_F(CycleTest, UnchangedKeyIsNotDrawnAgain) {
  drawAndApply(false, "one");
  cycle.check(false);
  desk.now += 3600;  // later the same day in India
  cycle.check(false);
  EXPECT_EQ(desk.renders.size(), 1u);
}

TEST_F(CycleTest, NewScreenSizeOrNewIndianDayDrawsAtTheNextTick) {
  struct Change {
    const char* what;
    Screen size;
    std::time_t now;
    const char* date;  // of the new render; none expected when null
  };
  // kDay + 18 h 29 min 59 s is 23:59:59 in India; one second later is the next day.
  const Change changes[] = {
      {"screen size", {2560, 1440}, kDay, "2026-12-01"},
      {"still the same day", {1920, 1080}, kDay + 66599, nullptr},
      {"midnight in India", {1920, 1080}, kDay + 66600, "2026-12-02"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Desk d;
    Cycle cyc(d.ops());
    cyc.check(false);
    d.answer(picture(renderKey("2026-12-01", 1920, 1080), "x"));
    d.size = c.size;
    d.now = c.now;
    cyc.check(false);
    if (c.date) {
      ASSERT_EQ(d.renders.size(), 2u);
      EXPECT_EQ(d.renders[1].date, c.date);
      EXPECT_EQ(d.renders[1].width, c.size.width);
      EXPECT_EQ(d.renders[1].height, c.size.height);
    } else {
      EXPECT_EQ(d.renders.size(), 1u);
    }
  }
}

TEST_F(CycleTest, ForcedCheckWithUnchangedKeyDrawsAndAppliesAgain) {
  drawAndApply(false, "first");
  desk.now += 60;
  drawAndApply(true, "second");
  EXPECT_FALSE(fs::exists(desk.picture(kDay))) << "the previous picture stays on disk";
  EXPECT_EQ(readFile(desk.picture(kDay + 60)), jpeg("second"));
  EXPECT_EQ(desk.wallpapers.back(), desk.picture(kDay + 60));
  EXPECT_EQ(cycle.state().lastFile, desk.picture(kDay + 60));
}

// A screen that changes while its picture is drawn gets its own picture as
// soon as that one is applied, without waiting for the next tick.
TEST_F(CycleTest, ScreenChangedDuringTheRenderIsDrawnForRightAfter) {
  cycle.check(false);
  desk.size = {2560, 1440};
  cycle.check(false);  // the monitors-changed signal, while the render is under way
  ASSERT_EQ(desk.renders.size(), 1u);
  desk.answer(picture(renderKey("2026-12-01", 1920, 1080), "old size"));
  ASSERT_EQ(desk.renders.size(), 2u);
  EXPECT_EQ(desk.renders[1].width, 2560);
  EXPECT_EQ(desk.renders[1].height, 1440);
}

TEST_F(CycleTest, CheckWhileRenderingIsDropped) {
  cycle.check(false);
  cycle.check(false);
  cycle.check(true);
  desk.size = {1024, 768};
  cycle.check(false);
  EXPECT_EQ(desk.renders.size(), 1u);
  // The answer opens the cycle again.
  desk.answer(RenderResult::failed("the page could not draw the picture"));
  cycle.check(false);
  EXPECT_EQ(desk.renders.size(), 2u);
}

TEST_F(CycleTest, TwoPicturesInOneSecondShareTheNameAndTheFileStays) {
  drawAndApply(false, "first");
  drawAndApply(true, "second");
  EXPECT_EQ(readFile(desk.picture(kDay)), jpeg("second"));
  EXPECT_EQ(desk.wallpapers, (std::vector<std::string>{desk.picture(kDay), desk.picture(kDay)}));
  EXPECT_EQ(cycle.state().lastFile, desk.picture(kDay));
}

#ifndef _WIN32
// A picture bigger than the file size limit stands for a disk that fills up
// during the write: the write stops part way with an error. Windows has no
// such limit, and a small full drive is beyond what a test may mount.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = nullptr;
};
#endif

TEST_F(CycleTest, FailedRenderOrWriteKeepsTheLastPictureLogsOnceAndRetries) {
  enum class Fault {
    render,
    unwritableFolder,
#ifndef _WIN32
    fullDisk,
#endif
  };
  struct Case {
    const char* what;
    Fault fault;
    const char* logged;  // the start of the one log line
  };
  const Case cases[] = {
      {"failed render", Fault::render, "no picture was drawn: the page could not draw the picture"},
      {"unwritable data folder", Fault::unwritableFolder, "could not write a picture in "},
#ifndef _WIN32
      {"disk full during the write", Fault::fullDisk, "could not write a picture in "},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    Cycle cyc(d.ops());
    const fs::path folder = d.folder;
    // A regular file where the folder should be: nothing can be made in it.
    const fs::path blocker = d.tmp.path() / "not-a-folder";
    writeText(blocker, "");
    // One render that meets the case's fault.
    auto failOnce = [&] {
      switch (c.fault) {
        case Fault::render:
          d.answer(RenderResult::failed("the page could not draw the picture"));
          break;
        case Fault::unwritableFolder:
          d.folder = blocker / "Venrald Selvary";
          d.answer(picture(d.key(), "new"));
          d.folder = folder;
          break;
#ifndef _WIN32
        case Fault::fullDisk: {
          FileSizeLimit limit(1000);
          d.answer(picture(d.key(), std::string(5000, 'x')));
          break;
        }
#endif
      }
    };

    cyc.check(false);
    d.answer(picture(renderKey("2026-12-01", 1920, 1080), "old", "old link"));
    const CycleState before = cyc.state();
    const std::string state = readFile(folder / "showing.txt");
    d.now += 86400;
    // Three ticks of the same fault: one log line.
    for (int tick = 0; tick < 3; ++tick) {
      cyc.check(false);
      ASSERT_EQ(d.renders.size(), 2u + tick) << "the next tick draws again";
      failOnce();
      d.now += 60;
    }
    CycleState after = cyc.state();
    EXPECT_FALSE(after.rendering);
    EXPECT_EQ(after.lastKey, before.lastKey);
    EXPECT_EQ(after.lastFile, before.lastFile);
    EXPECT_EQ(after.lastLink, before.lastLink);
    EXPECT_EQ(d.wallpapers.size(), 1u);
    EXPECT_EQ(readFile(before.lastFile), jpeg("old"));
    EXPECT_EQ(readFile(folder / "showing.txt"), state);
    // No picture is left behind by a write that failed.
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().string());
    EXPECT_EQ(left, (std::set<std::string>{before.lastFile, (folder / "showing.txt").string()}));
    ASSERT_EQ(d.logged.size(), 1u);
    EXPECT_EQ(d.logged[0].rfind(c.logged, 0), 0u) << d.logged[0];

    // Once a picture is applied, the same fault is news again.
    cyc.check(false);
    d.answer(picture(d.key(), "recovered"));
    EXPECT_EQ(d.wallpapers.size(), 2u);
    cyc.check(true);
    failOnce();
    EXPECT_EQ(d.logged.size(), 2u);
  }
}

// The cycle has no watchdog of its own: the page host answers every render,
// at the latest when its time limit passes. Until then nothing is dropped or
// asked again, however long it takes.
TEST_F(CycleTest, AnOutstandingRenderHoldsTheCycleUntilItsAnswerComes) {
  cycle.check(false);
  for (int tick = 0; tick < 300; ++tick) {
    desk.now += 60;
    cycle.check(tick % 10 == 0);  // "show again" now and then
  }
  EXPECT_EQ(desk.renders.size(), 1u);
  EXPECT_TRUE(cycle.state().rendering);

  desk.renders[0].finished(RenderResult::failed("the page gave no answer within 180 s; it is loaded again"));
  EXPECT_FALSE(cycle.state().rendering);
  ASSERT_EQ(desk.logged.size(), 1u);
  EXPECT_EQ(desk.logged[0], "no picture was drawn: the page gave no answer within 180 s; it is loaded again");

  // The page's next ready signal (or tick) draws; a second answer to the
  // first render, should one ever come, is not taken for the new one's.
  cycle.ready();
  ASSERT_EQ(desk.renders.size(), 2u);
  desk.renders[0].finished(picture(desk.key(), "late"));
  EXPECT_TRUE(desk.wallpapers.empty());
  EXPECT_TRUE(cycle.state().rendering);
  desk.answer(picture(desk.key(), "fresh"));
  EXPECT_EQ(desk.wallpapers, std::vector<std::string>{desk.picture(desk.now)});
  EXPECT_EQ(readFile(desk.picture(desk.now)), jpeg("fresh"));
}

TEST_F(CycleTest, ReadySignalAsksForTheLinkOnlyWhenTodaysPictureShows) {
  struct Case {
    const char* what;
    std::string restoredKey;
    bool asksLink;
  };
  const Case cases[] = {
      {"today's key", "2026-12-01|1920x1080", true},
      {"yesterday's key", "2026-11-30|1920x1080", false},
      {"another screen size", "2026-12-01|1280x720", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    fs::create_directories(d.folder);
    writeText(d.folder / "showing.txt", c.restoredKey + "\n" + d.picture(kDay - 600));
    Cycle cyc(d.ops());
    cyc.restore();
    cyc.ready();
    EXPECT_EQ(d.renders.size(), c.asksLink ? 0u : 1u);
    if (!c.asksLink) {
      EXPECT_TRUE(d.links.empty());
      continue;
    }
    ASSERT_EQ(d.links.size(), 1u);
    EXPECT_EQ(d.links[0].date, "2026-12-01");
    EXPECT_EQ(cyc.lastLink(), "");
    d.links[0].finished("https://example.org/talk#t=7");
    EXPECT_EQ(cyc.lastLink(), "https://example.org/talk#t=7");
    // Known now: a later ready signal (the page loaded again) asks no more.
    cyc.ready();
    EXPECT_EQ(d.links.size(), 1u);
  }
}

TEST_F(CycleTest, LinkThatComesAfterANewPictureIsNotTaken) {
  fs::create_directories(desk.folder);
  writeText(desk.folder / "showing.txt", desk.key() + "\n" + desk.picture(kDay - 600));
  cycle.restore();
  cycle.ready();
  ASSERT_EQ(desk.links.size(), 1u);
  desk.now += 86400;
  drawAndApply(false, "tomorrow");
  desk.links[0].finished("https://example.org/yesterday");
  EXPECT_EQ(cycle.lastLink(), "https://example.org/talk#t=42");
}

TEST_F(CycleTest, StateFileIsReplacedWholeOrNotAtAll) {
  drawAndApply(false, "first");
  const fs::path state = desk.folder / "showing.txt";
  const std::optional<unsigned long long> first = fileNumber(state);
  ASSERT_TRUE(first);
  desk.now += 60;
  drawAndApply(true, "second");
  const std::optional<unsigned long long> second = fileNumber(state);
  ASSERT_TRUE(second);
  // A new file renamed over the old one, never the old one truncated.
  EXPECT_NE(*second, *first);
  EXPECT_EQ(readFile(state), desk.key() + "\n" + desk.picture(kDay + 60));
  EXPECT_FALSE(fs::exists(desk.folder / "showing.txt.part"));

  // The new text cannot be written: the old one stays whole, and the
  // picture it names stays too.
  fs::create_directory(desk.folder / "showing.txt.part");
  desk.now += 60;
  drawAndApply(true, "third");
  EXPECT_EQ(readFile(state), desk.key() + "\n" + desk.picture(kDay + 60));
  EXPECT_TRUE(fs::exists(desk.picture(kDay + 60)));
  ASSERT_EQ(desk.logged.size(), 1u);
  EXPECT_NE(desk.logged[0].find("showing.txt"), std::string::npos) << desk.logged[0];

  // Written again: the pictures kept meanwhile go.
  fs::remove(desk.folder / "showing.txt.part");
  desk.now += 60;
  drawAndApply(true, "fourth");
  EXPECT_EQ(readFile(state), desk.key() + "\n" + desk.picture(kDay + 180));
  EXPECT_FALSE(fs::exists(desk.picture(kDay + 60)));
  EXPECT_FALSE(fs::exists(desk.picture(kDay + 120)));
}

#ifdef _WIN32
// Another program may hold the state file open without sharing it (a backup,
// a scanner): for that while it can be neither replaced nor read. What it
// names on disk is still the picture before, and that picture stays. (The
// system checks sharing per handle: this process's handle is refused what
// another program's would be.)
TEST_F(CycleTest, AStateFileHeldOpenWithoutSharingKeepsThePictureItNames) {
  drawAndApply(false, "first");
  const std::string first = desk.picture(kDay);
  const fs::path state = desk.folder / "showing.txt";
  HANDLE held = CreateFileW(state.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  desk.now += 60;
  drawAndApply(true, "second");
  const std::string second = desk.picture(kDay + 60);
  CloseHandle(held);
  EXPECT_EQ(readFile(state), desk.key() + "\n" + first);
  EXPECT_TRUE(fs::exists(first)) << "the state file on disk still names it";
  EXPECT_TRUE(fs::exists(second)) << "the picture on the desktop went";
  EXPECT_FALSE(fs::exists(state.string() + ".part"));
  ASSERT_EQ(desk.logged.size(), 1u);
  EXPECT_NE(desk.logged[0].find("showing.txt"), std::string::npos) << desk.logged[0];

  // Let go: the next picture is recorded and the older ones go.
  desk.now += 60;
  drawAndApply(true, "third");
  EXPECT_EQ(readFile(state), desk.key() + "\n" + desk.picture(kDay + 120));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

// Held so at a start: nothing is restored and the first check draws, but the
// picture the state names (the one on the desktop) stays until the new one is
// recorded.
TEST_F(CycleTest, AStateFileHeldOpenWithoutSharingAtTheStartKeepsThePictureItNames) {
  drawAndApply(false, "before the restart");
  const std::string shown = desk.picture(kDay);
  const fs::path state = desk.folder / "showing.txt";
  HANDLE held = CreateFileW(state.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Cycle restarted(desk.ops());
  restarted.restore();
  CloseHandle(held);
  EXPECT_EQ(restarted.state().lastKey, "");
  EXPECT_TRUE(fs::exists(shown)) << "the picture on the desktop went at the start";

  desk.now += 60;
  restarted.check(false);
  ASSERT_EQ(desk.renders.size(), 2u);
  desk.answer(picture(desk.key(), "after the restart"));
  EXPECT_EQ(readFile(state), desk.key() + "\n" + desk.picture(kDay + 60));
  EXPECT_FALSE(fs::exists(shown));
}
#endif

TEST_F(CycleTest, PictureTheDesktopDidNotTakeIsKeptWithTheOneShowing) {
  const std::string why = "the desktop's settings store is read-only";
  drawAndApply(false, "shown");
  const std::string shown = desk.picture(kDay);
  desk.wallpaperAnswer = {false, why};
  desk.now += 86400;
  drawAndApply(false, "refused");
  const std::string first = desk.picture(kDay + 86400);
  // The key was stored: the next tick does not draw the same day again.
  desk.now += 60;
  cycle.check(false);
  EXPECT_EQ(desk.renders.size(), 2u);
  EXPECT_EQ(readFile(desk.folder / "showing.txt"), desk.key() + "\n" + first + "\nshown " + shown);

  drawAndApply(true, "refused again");
  const std::string second = desk.picture(kDay + 86460);
  EXPECT_EQ(desk.notApplied, (std::vector<std::string>{first + " " + why, second + " " + why}));
  EXPECT_TRUE(fs::exists(shown)) << "the picture on the desktop went";
  EXPECT_FALSE(fs::exists(first)) << "a picture never shown and no longer named stays";
  EXPECT_TRUE(fs::exists(second));
  EXPECT_EQ(cycle.state().lastFile, second);
  EXPECT_EQ(desk.logged, std::vector<std::string>{"the desktop did not take the picture: " + why});

  // The desktop takes the next one: nothing older stays.
  desk.wallpaperAnswer = {};
  desk.now += 60;
  drawAndApply(true, "taken");
  EXPECT_FALSE(fs::exists(shown));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(fs::exists(desk.picture(kDay + 86520)));
}

// Which pictures stay comes from the state file and the desktop, never from
// memory alone: A shown and recorded; B shown but the state file could not be
// replaced; C recorded but refused by the desktop. B is on the desktop.
TEST_F(CycleTest, ThePictureOnTheDesktopStaysWhateverWasRecorded) {
  drawAndApply(false, "A");
  const std::string a = desk.picture(kDay);
  fs::create_directory(desk.folder / "showing.txt.part");  // the state cannot be replaced
  desk.now += 60;
  drawAndApply(true, "B");
  const std::string b = desk.picture(kDay + 60);
  EXPECT_TRUE(fs::exists(a)) << "the state file on disk still names A";
  fs::remove(desk.folder / "showing.txt.part");
  desk.wallpaperAnswer = {false, "refused"};
  desk.now += 60;
  drawAndApply(true, "C");
  const std::string c = desk.picture(kDay + 120);
  EXPECT_EQ(desk.wallpapers, (std::vector<std::string>{a, b, c}));
  EXPECT_TRUE(fs::exists(b)) << "the picture on the desktop went";
  EXPECT_TRUE(fs::exists(c));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(readFile(desk.folder / "showing.txt"), desk.key() + "\n" + c + "\nshown " + b);

  // After a restart the state file alone tells: B still stays, and goes
  // once a newer picture is taken.
  Cycle again(desk.ops());
  again.restore();
  EXPECT_TRUE(fs::exists(b));
  EXPECT_TRUE(fs::exists(c));
  desk.wallpaperAnswer = {};
  desk.now += 60;
  again.check(true);
  desk.answer(picture(desk.key(), "D"));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_FALSE(fs::exists(c));
  EXPECT_EQ(readFile(desk.folder / "showing.txt"), desk.key() + "\n" + desk.picture(kDay + 180));
}

// A desktop that refuses every picture, one new picture per run: the data
// folder holds the last one only, run after run.
TEST_F(CycleTest, RefusedPicturesDoNotPileUpOverRestarts) {
  desk.wallpaperAnswer = {false, "refused"};
  for (int run = 1; run <= 6; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Cycle c(desk.ops());
    c.restore();
    desk.now += 60;
    c.check(true);
    desk.answer(picture(desk.key(), "run " + std::to_string(run)));
    std::vector<std::string> pictures;
    for (const auto& e : fs::directory_iterator(desk.folder)) {
      if (e.path().filename().string().rfind("quote-", 0) == 0) pictures.push_back(e.path().string());
    }
    EXPECT_EQ(pictures, std::vector<std::string>{desk.picture(desk.now)});
  }
}

// What an end in the middle of a set leaves (pictures nothing names, files
// cut short) goes at the next start; nothing of another name, nothing in a
// sub-folder, nothing a link leads to.
TEST_F(CycleTest, StartRemovesOnlyTheProgramsOwnFilesThatNothingNames) {
  fs::create_directories(desk.folder / "sub");
  const fs::path f = desk.folder;
  const fs::path outside = desk.tmp.path() / "photo.jpg";
  writeText(outside, "the user's own");
  std::vector<std::string> gone = {"quote-1700000000.jpg", "quote-1700000000-1.jpg", "quote-1700000060.jpg.part",
                                   "quote-1700000060-2.jpg.part", "showing.txt.part"};
  const std::vector<std::string> stay = {"quote-1796083200.jpg", "quote-1796083200-1.jpg", "quote-1796000000.jpg",
                                         "notes.txt", "quote-1.jpeg", "quote-.jpg", "quote-3.jpg.keep",
                                         "quote-x.jpg", "selvary.part", "sub/quote-1700000000.jpg"};
  for (const std::string& n : gone) writeText(f / n, "left behind");
#ifndef _WIN32
  // Removed as a link, never followed. (Wine makes no Windows links.)
  fs::create_symlink(outside, f / "quote-1700000120.jpg");
  gone.push_back("quote-1700000120.jpg");
#endif
  for (const std::string& n : stay) writeText(f / n, "keep");
  fs::create_directory(f / "quote-1700000180.jpg");
  // The set, and what the desktop shows instead.
  writeText(f / "showing.txt", "2026-12-01|1920x1080\n" + (f / "quote-1796083200.jpg").string() + "\n" +
                                   (f / "quote-1796083200-1.jpg").string() + "\nshown " +
                                   (f / "quote-1796000000.jpg").string());
  cycle.restore();
  for (const std::string& n : gone) EXPECT_FALSE(fs::exists(fs::symlink_status(f / n))) << n;
  for (const std::string& n : stay) EXPECT_TRUE(fs::exists(f / n)) << n;
  EXPECT_TRUE(fs::is_directory(f / "quote-1700000180.jpg"));
  EXPECT_EQ(readFile(outside), "the user's own");
  EXPECT_EQ(cycle.state().lastFiles.size(), 2u);
}

#ifndef _WIN32
// Others' rights to a folder are mode bits here; on Windows they are the
// folder's access list, which the platform layer's own tests judge.
TEST_F(CycleTest, StartInAFolderOthersMayWriteRemovesNothing) {
  fs::create_directories(desk.folder);
  writeText(desk.folder / "quote-1700000000.jpg", "someone's");
  fs::permissions(desk.folder, fs::perms(0777));
  cycle.restore();
  EXPECT_TRUE(fs::exists(desk.folder / "quote-1700000000.jpg"));
  fs::permissions(desk.folder, fs::perms(0700));
}
#endif

// The state file is read as a regular file of a few kilobytes, never through
// a link, and never waits: the start goes on and the first check draws.
TEST_F(CycleTest, StateFileThatIsNoSmallRegularFileIsNotRead) {
  const std::string good = renderKey("2026-12-01", 1920, 1080) + "\n/d/quote-5.jpg";
#ifndef _WIN32
  Desk elsewhere;
  fs::create_directories(elsewhere.folder);
  writeText(elsewhere.folder / "showing.txt", good);
#endif
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  } cases[] = {
#ifndef _WIN32
      // Wine makes no Windows links and has no FIFOs.
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"link to a good state", [&](const fs::path& p) { fs::create_symlink(elsewhere.folder / "showing.txt", p); }},
      {"FIFO without a writer", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
#endif
      {"larger than a state file is", [&](const fs::path& p) { writeText(p, good + std::string(100000, '\n')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    fs::create_directories(d.folder);
    c.make(d.folder / "showing.txt");
    Cycle cyc(d.ops());
    cyc.restore();
    EXPECT_EQ(cyc.state().lastKey, "");
    cyc.check(false);
    EXPECT_EQ(d.renders.size(), 1u);
  }
}

TEST_F(CycleTest, RestoresOnlyAWellFormedStateFile) {
  struct Case {
    const char* what;
    std::string text;
    std::string key;
    std::string file;
  };
  const std::string today = renderKey("2026-12-01", 1920, 1080);
  const Case cases[] = {
      {"key and path", today + "\n/data/quote-5.jpg", today, "/data/quote-5.jpg"},
      {"white space around the path", today + "\n \t/data/quote-5.jpg\r\n ", today, "/data/quote-5.jpg"},
      {"further pictures on further lines", today + "\n/a\nb", today, "/a"},
      {"no line feed", today, "", ""},
      {"carriage return on the key line", today + "\r\n/data/quote-5.jpg", today + "\r", "/data/quote-5.jpg"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    fs::create_directories(d.folder);
    writeText(d.folder / "showing.txt", c.text);
    Cycle cyc(d.ops());
    cyc.restore();
    CycleState s = cyc.state();
    EXPECT_EQ(s.lastKey, c.key);
    EXPECT_EQ(s.lastFile, c.file);
    EXPECT_EQ(s.lastLink, "");
    // Only a restored key equal to today's keeps the ready signal from drawing.
    cyc.check(false);
    EXPECT_EQ(d.renders.size(), c.key == today ? 0u : 1u);
  }
}

TEST_F(CycleTest, MissingStateFileRestoresNothing) {
  cycle.restore();
  CycleState s = cycle.state();
  EXPECT_EQ(s.lastKey, "");
  EXPECT_EQ(s.lastFile, "");
}

TEST_F(CycleTest, RestoredPictureIsDeletedWhenTheNextIsApplied) {
  fs::create_directories(desk.folder);
  std::string old = desk.picture(kDay - 86400);
  writeText(old, "yesterday");
  writeText(desk.folder / "showing.txt", "2026-11-30|1920x1080\n" + old);
  cycle.restore();
  drawAndApply(false, "today");
  EXPECT_FALSE(fs::exists(old));
}

// The state file is writable by anything running as the user; the path in it
// must never make the cycle delete a file that is not one of its own pictures.
TEST_F(CycleTest, TamperedStateFileNeverDeletesOtherFiles) {
  struct Case {
    const char* what;
    std::string relative;  // to the temporary directory that holds the data folder
    bool deleted;
  };
  const Case cases[] = {
      {"own picture (control)", "Venrald Selvary/quote-1700000000.jpg", true},
      {"outside the data folder", "victim.txt", false},
      {"picture name outside", "quote-1700000000.jpg", false},
      {"climbing out", "Venrald Selvary/../quote-1700000000.jpg", false},
      {"sub-folder", "Venrald Selvary/sub/quote-1700000000.jpg", false},
      {"other file in the folder", "Venrald Selvary/notes.txt", false},
      {"not digits", "Venrald Selvary/quote-17x.jpg", false},
      {"no digits", "Venrald Selvary/quote-.jpg", false},
      {"other extension", "Venrald Selvary/quote-1700000000.jpeg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    fs::create_directories(d.folder / "sub");
    // Spelt with the platform's separator, as the program writes its paths.
    fs::path victim = (d.tmp.path() / c.relative).make_preferred();
    writeText(victim, "keep me");
    writeText(d.folder / "showing.txt", "2026-11-30|1920x1080\n" + victim.string());
    Cycle cyc(d.ops());
    cyc.restore();
    cyc.check(false);
    d.answer(picture(renderKey("2026-12-01", 1920, 1080), "new"));
    ASSERT_EQ(cyc.state().lastFile, d.picture(kDay));
    EXPECT_EQ(fs::exists(victim), !c.deleted);
  }
}

#ifndef _WIN32
// Links, others' rights and modes as POSIX has them. Wine makes no Windows
// links (and deletes what a Unix link leads to); on Windows others' rights
// are the folder's access list, which the platform layer's own tests judge,
// and a file takes its folder's list instead of a mode.

// Links planted where the cycle writes its files beside their names are
// replaced, never followed: the files they point at keep their bytes.
TEST_F(CycleTest, PlantedPartLinksAreNotFollowed) {
  const fs::path outside = desk.tmp.path() / "bashrc";
  writeText(outside, "the user's own file");
  fs::create_directories(desk.folder);
  fs::create_symlink(outside, desk.picture(kDay) + ".part");
  fs::create_symlink(outside, desk.folder / "showing.txt.part");
  drawAndApply(false, "picture");
  EXPECT_EQ(readFile(outside), "the user's own file");
  EXPECT_EQ(readFile(desk.picture(kDay)), jpeg("picture"));
  EXPECT_EQ(readFile(desk.folder / "showing.txt"), desk.key() + "\n" + desk.picture(kDay));
  EXPECT_FALSE(fs::is_symlink(desk.picture(kDay)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(desk.folder / "showing.txt.part")));
}

// A data folder that others may write gets no picture: the desktop is not
// asked, the state stays, and the log says why, once.
TEST_F(CycleTest, NoPictureIsWrittenIntoAFolderOthersMayWrite) {
  drawAndApply(false, "mine");
  const std::string shown = desk.picture(kDay);
  fs::permissions(desk.folder, fs::perms(0777));
  for (int i = 1; i <= 2; ++i) {
    desk.now += 60;
    drawAndApply(true, "planted?");
    EXPECT_FALSE(fs::exists(desk.picture(kDay + 60 * i)));
  }
  EXPECT_EQ(desk.wallpapers, std::vector<std::string>{shown});
  EXPECT_EQ(readFile(desk.folder / "showing.txt"), desk.key() + "\n" + shown);
  EXPECT_EQ(cycle.state().lastFile, shown);
  EXPECT_FALSE(cycle.state().rendering);
  ASSERT_EQ(desk.logged.size(), 1u);
  EXPECT_NE(desk.logged[0].find("not the user's alone"), std::string::npos) << desk.logged[0];
  fs::permissions(desk.folder, fs::perms(0700));
}

TEST_F(CycleTest, FilesAreWrittenWithTheirModes) {
  // The folder as the program makes it; the umask then says nothing of the files.
  fs::create_directories(desk.folder);
  fs::permissions(desk.folder, fs::perms(0700));
  mode_t old = umask(0);
  drawAndApply(false, "picture");
  umask(old);
  EXPECT_EQ(fs::status(desk.picture(kDay)).permissions(), fs::perms(0644));
  EXPECT_EQ(fs::status(desk.folder / "showing.txt").permissions(), fs::perms(0644));
}
#endif

// Stands in for the UI thread: runs what it is handed, in order, on a thread
// of its own, as GSettings and xfconf setters are run on the real one.
class UiThread {
 public:
  UiThread() : thread_([this] { run(); }) {}
  ~UiThread() {
    post(nullptr);
    thread_.join();
  }
  // Runs fn there and waits for it, as dispatchAndWait does, but gives up
  // after `limit` so that a test of a freeze fails instead of hanging.
  bool runAndWait(std::function<void()> fn, std::chrono::seconds limit = std::chrono::seconds(10)) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    post([fn = std::move(fn), done] {
      fn();
      done->set_value();
    });
    return finished.wait_for(limit) == std::future_status::ready;
  }

 private:
  void post(std::function<void()> fn) {
    std::lock_guard g(lock_);
    queue_.push_back(std::move(fn));
    wake_.notify_one();
  }
  void run() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock g(lock_);
        wake_.wait(g, [this] { return !queue_.empty(); });
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      if (!fn) return;
      fn();
    }
  }
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::thread thread_;
};

// The setter waits for the UI thread while the UI thread reads the state and
// presses "show again" (the window's timer, the tray): neither waits for the
// other, and what the UI thread sees is the picture before, whole.
TEST(CycleThreads, SetterThatWaitsForTheUiThreadNeverFreezesIt) {
  Desk desk;
  CycleOps ops = desk.ops();
  Cycle* cycle = nullptr;
  UiThread ui;
  std::vector<CycleState> seen;
  bool stuck = false;
  ops.setWallpaper = [&](const std::string& path) {
    desk.wallpapers.push_back(path);
    bool ran = ui.runAndWait([&] {
      seen.push_back(cycle->state());
      cycle->check(true);
    });
    if (!ran) stuck = true;
    return Applied{};
  };
  Cycle c(ops);
  cycle = &c;
  constexpr int kRounds = 5;
  for (int i = 0; i < kRounds && !stuck; ++i) {
    desk.now += 60;
    std::size_t asked = desk.renders.size();
    c.check(true);
    ASSERT_EQ(desk.renders.size(), asked + 1);
    desk.answer(picture(desk.key(), "round " + std::to_string(i)));
  }
  ASSERT_FALSE(stuck) << "the UI thread waited for the cycle while the cycle waited for it";
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kRounds));
  for (int i = 0; i < kRounds; ++i) {
    SCOPED_TRACE(i);
    // Still the picture before this one, and the render still under way, so
    // the forced check from the UI thread asked for nothing.
    EXPECT_EQ(seen[i].lastFile, i == 0 ? "" : desk.picture(kDay + 60 * i));
    EXPECT_TRUE(seen[i].rendering);
  }
  EXPECT_EQ(desk.renders.size(), static_cast<std::size_t>(kRounds));
  EXPECT_EQ(c.state().lastFile, desk.picture(kDay + 60 * kRounds));
  EXPECT_FALSE(c.state().rendering);
}

TEST(TodayIST, ChangesAtMidnightInIndia) {
  struct Case {
    std::time_t utc;
    const char* date;
  };
  const Case cases[] = {
      {1796149799, "2026-12-01"},  // 2026-12-01 18:29:59 UTC
      {1796149800, "2026-12-02"},  // 2026-12-01 18:30:00 UTC
      {1798655399, "2026-12-30"},  // 2026-12-30 18:29:59 UTC
      {1798741800, "2027-01-01"},  // 2026-12-31 18:30:00 UTC
      {1709144999, "2024-02-28"},  // 2024-02-28 18:29:59 UTC
      {1709145000, "2024-02-29"},  // leap day
      {1735669800, "2025-01-01"},  // after a leap year's 366 days
      {951762600, "2000-02-29"},   // a leap day of a century divisible by 400
      {951848999, "2000-02-29"},
      {4107522599, "2100-02-28"},  // 2100 is no leap year
      {4107522600, "2100-03-01"},
      {0, "1970-01-01"},
      {-19800, "1970-01-01"},  // midnight in India, still 1969 in UTC
      {-19801, "1969-12-31"},
  };
  for (const Case& c : cases) EXPECT_EQ(todayIST(c.utc), c.date) << c.utc;
}

TEST(RenderTexts, KeyAndScript) {
  EXPECT_EQ(renderKey("2026-12-01", 1920, 1080), "2026-12-01|1920x1080");
  EXPECT_EQ(renderKey("2026-12-01", 800, 60), "2026-12-01|800x60");
  EXPECT_EQ(runScript(1920, 1080, "2026-12-01"), R"(window.svRun(1920,1080,"2026-12-01"))");
  EXPECT_EQ(runScript(1, 2, "a\"b\\c\n"), R"(window.svRun(1,2,"a\"b\\c\x0a"))");
  // The physical size, when known, as a fourth argument in JavaScript's own numbers.
  EXPECT_EQ(runScript(1920, 1080, "2026-12-01", PhysicalSize{294.4, 165}),
            R"(window.svRun(1920,1080,"2026-12-01",{"widthMm":294.4,"heightMm":165}))");
  EXPECT_EQ(runScript(1920, 1080, "2026-12-01", std::nullopt), runScript(1920, 1080, "2026-12-01"));
}

TEST(Base64, DecodesStandardFormAndRejectsTheRest) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", std::string()},
      {"TWFu", std::string("Man")},
      {"TWE=", std::string("Ma")},
      {"TQ==", std::string("M")},
      {"TW\r\nFu\nTQ==", std::string("ManM")},
      {"+/+/", std::string("\xFB\xFF\xBF")},
      {"TWF", std::nullopt},
      {"TQ=", std::nullopt},
      {"TQ", std::nullopt},
      {"T===", std::nullopt},
      {"TQ==TWFu", std::nullopt},
      {"TW-u", std::nullopt},
      {"TW_u", std::nullopt},
      {"TW u", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeBase64(c.text), c.bytes) << c.text;
}

TEST(ReadAnswer, OnlyAJpegForTheRequestedKeyIsAPicture) {
  const std::string key = "2026-12-01|1920x1080";
  struct Case {
    const char* what;
    std::string key, url;
    const char* failure;  // empty: a picture
  };
  const Case cases[] = {
      {"picture", key, dataUrl("picture"), ""},
      {"failed render", "", "", "the page could not draw the picture"},
      {"another request's key", "2026-11-30|1920x1080", dataUrl("x"),
       "the page answered for 2026-11-30|1920x1080 instead of 2026-12-01|1920x1080"},
      {"no comma", key, "data:image/jpeg;base64", "the page's picture is not a Base64 data URL"},
      {"no data URL", key, "image/jpeg;base64,/9j/4A==", "the page's picture is not a Base64 data URL"},
      {"not Base64", key, "data:image/jpeg,/9j/4A==", "the page's picture is not a Base64 data URL"},
      {"bad Base64 letter", key, "data:image/jpeg;base64,ab!d", "the page's picture is not a Base64 data URL"},
      {"Base64 cut short", key, "data:image/jpeg;base64,abcde", "the page's picture is not a Base64 data URL"},
      {"padding in the middle", key, "data:image/jpeg;base64,ab==abcd", "the page's picture is not a Base64 data URL"},
      {"decodes to nothing", key, "data:image/jpeg;base64,", "the page's picture is not a JPEG"},
      {"decodes to text", key, "data:text/plain;base64,aGVsbG8gd29ybGQ=", "the page's picture is not a JPEG"},
      {"decodes to a PNG", key, "data:image/png;base64,iVBORw0KGgo=", "the page's picture is not a JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderResult r = readAnswer(key, c.key, c.url, "https://example.org/t");
    EXPECT_EQ(r.failure, c.failure);
    if (r.ok()) {
      EXPECT_EQ(r.key, key);
      EXPECT_EQ(r.jpeg, jpeg("picture"));
      EXPECT_EQ(r.link, "https://example.org/t");
    }
  }
}

TEST(Ticker, SlowTicksDelayTheNextInsteadOfPilingUp) {
  using Clock = std::chrono::steady_clock;
  constexpr auto period = std::chrono::milliseconds(20);
  std::mutex m;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> calls;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  Clock::time_point started = Clock::now();
  {
    Ticker ticker(period, [&] {
      if (running.fetch_add(1) != 0) overlapped = true;
      auto begin = Clock::now();
      // The first call takes as long as five periods.
      bool first;
      {
        std::lock_guard lock(m);
        first = calls.empty();
      }
      std::this_thread::sleep_for(first ? period * 5 : std::chrono::milliseconds(0));
      std::lock_guard lock(m);
      calls.emplace_back(begin, Clock::now());
      running.fetch_sub(1);
    });
    while (true) {
      std::this_thread::sleep_for(period);
      std::lock_guard lock(m);
      if (calls.size() >= 4) break;
    }
  }
  std::lock_guard lock(m);
  EXPECT_FALSE(overlapped);
  EXPECT_GE(calls[0].first - started, period);
  for (std::size_t i = 1; i < calls.size(); ++i) {
    EXPECT_GE(calls[i].first - calls[i - 1].second, period) << "tick " << i << " came without a full wait";
  }
}

TEST(Ticker, StopsWithoutWaitingForTheNextTick) {
  std::atomic<int> ticks{0};
  Ticker ticker(std::chrono::hours(1), [&] { ++ticks; });
  ticker.stop();  // would hang for an hour if the wait were not woken
  ticker.stop();
  EXPECT_EQ(ticks, 0);
}

// Several monitors: a page per distinct size, asked for one after the
// other, then the picture of the whole layout; every picture is recorded.
struct MonitorDesk : Desk {
  Layout layout{{"HDMI-1", 0, 0, 1920, 1080}, {"DP-1", 1920, 0, 1080, 1920}, {"HDMI-2", 3000, 0, 1920, 1080}};
  std::vector<PictureSet> sets;
  std::vector<PagePictures> composed;
  bool composeFails = false;

  CycleOps monitorOps() {
    CycleOps o = ops();
    o.monitors = [this] { return layout; };
    o.compose = [this](const Layout&, const PagePictures& pages) {
      composed.push_back(pages);
      if (composeFails) return RenderResult::failed("no memory");
      RenderResult r;
      r.jpeg = jpeg("spanned");
      return r;
    };
    o.setWallpapers = [this](const PictureSet& s) {
      sets.push_back(s);
      return wallpaperAnswer;
    };
    return o;
  }
  std::string file(std::time_t t, int index) const {
    std::string name = "quote-" + std::to_string(t);
    if (index) name += '-' + std::to_string(index);
    return (folder / (name + ".jpg")).string();
  }
  std::string date() const { return todayIST(now); }
  // Answers the latest request with a page of its size.
  void answerPage(const std::string& text, const std::string& link = "") {
    const Request& r = renders.back();
    answer(::picture(renderKey(r.date, r.width, r.height), text, link));
  }
};

TEST(CycleMonitors, APagePerSizeThenTheSpannedPictureAllRecorded) {
  MonitorDesk d;
  Cycle cycle(d.monitorOps());
  cycle.check(false);
  ASSERT_EQ(d.renders.size(), 1u);
  EXPECT_EQ(std::make_pair(d.renders[0].width, d.renders[0].height), std::make_pair(1920, 1080));
  d.answerPage("landscape", "https://example.org/talk#t=42");
  ASSERT_EQ(d.renders.size(), 2u);
  EXPECT_EQ(std::make_pair(d.renders[1].width, d.renders[1].height), std::make_pair(1080, 1920));
  // Between the pages the render is under way: a check asks for nothing.
  cycle.check(false);
  EXPECT_EQ(d.renders.size(), 2u);
  d.answerPage("portrait");
  // The third monitor has the first one's size: no third page.
  EXPECT_EQ(d.renders.size(), 2u);

  const std::string p0 = d.file(d.now, 0), p1 = d.file(d.now, 1), p2 = d.file(d.now, 2);
  EXPECT_EQ(readFile(p0), jpeg("landscape"));
  EXPECT_EQ(readFile(p1), jpeg("portrait"));
  EXPECT_EQ(readFile(p2), jpeg("spanned"));
  ASSERT_EQ(d.composed.size(), 1u);
  EXPECT_EQ(d.composed[0].size(), 2u);
  EXPECT_TRUE(d.wallpapers.empty());
  ASSERT_EQ(d.sets.size(), 1u);
  const PictureSet& set = d.sets[0];
  ASSERT_EQ(set.monitors.size(), 3u);
  EXPECT_EQ(set.monitors[0].monitor.name, "HDMI-1");
  EXPECT_EQ(set.monitors[0].path, p0);
  EXPECT_EQ(set.monitors[1].path, p1);
  EXPECT_EQ(set.monitors[2].path, p0);
  EXPECT_EQ(set.spanned, p2);

  const std::string key = layoutKey(d.date(), d.layout);
  EXPECT_EQ(readFile(d.folder / "showing.txt"), key + "\n" + p0 + "\n" + p1 + "\n" + p2);
  CycleState s = cycle.state();
  EXPECT_EQ(s.lastKey, key);
  EXPECT_EQ(s.lastFile, p0);
  EXPECT_EQ(s.lastLink, "https://example.org/talk#t=42");
  cycle.check(false);
  EXPECT_EQ(d.renders.size(), 2u);

  // After a restart every picture of the set is known again: the next set,
  // after a monitor was unplugged, replaces all of them.
  Cycle restarted(d.monitorOps());
  restarted.restore();
  EXPECT_EQ(restarted.state().lastFiles, (std::vector<std::string>{p0, p1, p2}));
  d.layout.pop_back();
  d.layout.pop_back();
  d.now += 60;
  restarted.check(false);
  ASSERT_EQ(d.renders.size(), 3u);
  d.answerPage("alone");
  EXPECT_EQ(d.wallpapers, std::vector<std::string>{d.picture(d.now)});
  EXPECT_EQ(d.sets.size(), 1u);
  for (const std::string& old : {p0, p1, p2}) EXPECT_FALSE(fs::exists(old)) << old;
  EXPECT_EQ(readFile(d.folder / "showing.txt"), renderKey(d.date(), 1920, 1080) + "\n" + d.picture(d.now));

  // Plugged back: the next check draws the set again.
  d.layout.push_back({"DP-1", 1920, 0, 1080, 1920});
  d.now += 60;
  restarted.check(false);
  ASSERT_EQ(d.renders.size(), 4u);
  d.answerPage("landscape again");
  d.answerPage("portrait again");
  EXPECT_EQ(d.sets.size(), 2u);
  EXPECT_FALSE(fs::exists(d.picture(d.now - 60)));
  EXPECT_TRUE(fs::exists(d.file(d.now, 2)));
}

// Desktops that take a picture per monitor get no picture of the whole
// layout: none is made, written or recorded.
TEST(CycleMonitors, WithoutComposeOnlyThePagesAreMadeAndRecorded) {
  MonitorDesk d;
  CycleOps ops = d.monitorOps();
  ops.compose = nullptr;
  Cycle cycle(ops);
  cycle.check(false);
  d.answerPage("landscape");
  d.answerPage("portrait");
  const std::string p0 = d.file(d.now, 0), p1 = d.file(d.now, 1);
  ASSERT_EQ(d.sets.size(), 1u);
  EXPECT_TRUE(d.sets[0].spanned.empty());
  EXPECT_EQ(d.sets[0].monitors.size(), 3u);
  EXPECT_FALSE(fs::exists(d.file(d.now, 2)));
  EXPECT_EQ(readFile(d.folder / "showing.txt"), layoutKey(d.date(), d.layout) + "\n" + p0 + "\n" + p1);
}

TEST(CycleMonitors, AFailedPageAppliesNothingAndAFailedSpannedPictureLeavesThePages) {
  MonitorDesk d;
  Cycle cycle(d.monitorOps());
  cycle.check(false);
  d.answerPage("landscape");
  d.answer(RenderResult::failed("the page could not draw the picture"));
  EXPECT_TRUE(d.sets.empty());
  EXPECT_FALSE(fs::exists(d.folder / "showing.txt"));
  EXPECT_FALSE(fs::exists(d.file(d.now, 0)));
  EXPECT_FALSE(cycle.state().rendering);

  d.composeFails = true;
  cycle.check(false);
  d.answerPage("landscape");
  d.answerPage("portrait");
  ASSERT_EQ(d.sets.size(), 1u);
  EXPECT_EQ(d.sets[0].spanned, "");
  EXPECT_EQ(d.sets[0].monitors.size(), 3u);
  EXPECT_EQ(readFile(d.folder / "showing.txt"),
            layoutKey(d.date(), d.layout) + "\n" + d.file(d.now, 0) + "\n" + d.file(d.now, 1));
  ASSERT_FALSE(d.logged.empty());
  EXPECT_NE(d.logged.back().find("no memory"), std::string::npos);
}

}  // namespace
