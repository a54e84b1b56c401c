// The refresh cycle driven through fakes: a page that only records what it is
// asked, a wallpaper setter that records paths, a settable screen and clock,
// and a data folder in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/refresh.h"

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

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "selvary-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The desktop around the cycle, faked.
struct Desk {
  TempDir tmp;
  fs::path folder = tmp.path() / "Venrald Selvary";
  std::vector<std::string> scripts;
  std::vector<std::string> wallpapers;
  Screen size{1920, 1080};
  std::time_t now = kDay;

  CycleOps ops() {
    return {
        [this](const std::string& s) { scripts.push_back(s); },
        [this](const std::string& p) { wallpapers.push_back(p); },
        [this] { return size; },
        [this] { return now; },
        [this] {
          std::error_code ignored;
          fs::create_directories(folder, ignored);
          return folder.string();
        },
    };
  }
  std::string picture(std::time_t t) const { return (folder / ("quote-" + std::to_string(t) + ".jpg")).string(); }
};

class CycleTest : public ::testing::Test {
 protected:
  // Runs one whole road: a check that the page answers with a picture.
  void drawAndApply(bool force, const std::string& bytes) {
    std::size_t asked = desk.scripts.size();
    cycle.check(force);
    ASSERT_EQ(desk.scripts.size(), asked + 1) << "the page was not asked";
    cycle.done(key(), dataUrl(bytes), "https://example.org/talk#t=42");
  }
  std::string key() const { return renderKey(todayIST(desk.now), desk.size.width, desk.size.height); }

  Desk desk;
  Cycle cycle{desk.ops()};
};

TEST_F(CycleTest, FirstCheckAsksThePageAndTheAnswerIsApplied) {
  cycle.check(false);
  ASSERT_EQ(desk.scripts, std::vector<std::string>{R"(window.svRun(1920,1080,"2026-12-01"))"});
  EXPECT_TRUE(cycle.state().rendering);

  // The key stored is the one the page sends back, not the one check built.
  cycle.done("2026-11-30|800x600", dataUrl("picture\xFF\xD9"), "https://example.org/talk");
  std::string path = desk.picture(kDay);
  EXPECT_EQ(path, (desk.folder / "quote-1796083200.jpg").string());
  EXPECT_EQ(readFile(path), jpeg("picture\xFF\xD9"));
  EXPECT_EQ(desk.wallpapers, std::vector<std::string>{path});
  EXPECT_EQ(readFile(desk.folder / "showing.txt"), "2026-11-30|800x600\n" + path);
  CycleState s = cycle.state();
  EXPECT_EQ(s.lastKey, "2026-11-30|800x600");
  EXPECT_EQ(s.lastFile, path);
  EXPECT_EQ(s.lastLink, "https://example.org/talk");
  EXPECT_FALSE(s.rendering);
}

TEST_F(CycleTest, UnchangedKeyIsNotDrawnAgain) {
  drawAndApply(false, "one");
  cycle.check(false);
  desk.now += 3600;  // later the same day in India
  cycle.check(false);
  EXPECT_EQ(desk.scripts.size(), 1u);
}

TEST_F(CycleTest, NewScreenSizeOrNewIndianDayDrawsAtTheNextTick) {
  struct Change {
    const char* what;
    Screen size;
    std::time_t now;
    const char* script;
  };
  // kDay + 18 h 29 min 59 s is 23:59:59 in India; one second later is the next day.
  const Change changes[] = {
      {"screen size", {2560, 1440}, kDay, R"(window.svRun(2560,1440,"2026-12-01"))"},
      {"still the same day", {1920, 1080}, kDay + 66599, nullptr},
      {"midnight in India", {1920, 1080}, kDay + 66600, R"(window.svRun(1920,1080,"2026-12-02"))"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Desk d;
    Cycle cyc(d.ops());
    cyc.check(false);
    cyc.done(renderKey("2026-12-01", 1920, 1080), dataUrl("x"), "");
    d.size = c.size;
    d.now = c.now;
    cyc.check(false);
    if (c.script) {
      ASSERT_EQ(d.scripts.size(), 2u);
      EXPECT_EQ(d.scripts[1], c.script);
    } else {
      EXPECT_EQ(d.scripts.size(), 1u);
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

TEST_F(CycleTest, CheckWhileRenderingIsDropped) {
  cycle.check(false);
  cycle.check(false);
  cycle.check(true);
  desk.size = {1024, 768};
  cycle.check(false);
  EXPECT_EQ(desk.scripts.size(), 1u);
  // The answer opens the cycle again.
  cycle.done("", "", "");
  cycle.check(false);
  EXPECT_EQ(desk.scripts.size(), 2u);
}

TEST_F(CycleTest, TwoPicturesInOneSecondShareTheNameAndTheFileStays) {
  drawAndApply(false, "first");
  drawAndApply(true, "second");
  EXPECT_EQ(readFile(desk.picture(kDay)), jpeg("second"));
  EXPECT_EQ(desk.wallpapers, (std::vector<std::string>{desk.picture(kDay), desk.picture(kDay)}));
  EXPECT_EQ(cycle.state().lastFile, desk.picture(kDay));
}

TEST_F(CycleTest, FailedAnswersLeaveTheStateAndTheNextTickRetries) {
  struct Bad {
    const char* what;
    std::string url;
    bool unwritable;
  };
  const Bad cases[] = {
      {"failed render", "", false},
      {"no comma", "data:image/jpeg;base64", false},
      {"bad Base64 letter", "data:image/jpeg;base64,ab!d", false},
      {"Base64 cut short", "data:image/jpeg;base64,abcde", false},
      {"padding in the middle", "data:image/jpeg;base64,ab==abcd", false},
      {"decodes to nothing", "data:image/jpeg;base64,", false},
      {"decodes to text", "data:text/plain;base64,aGVsbG8gd29ybGQ=", false},
      {"decodes to a PNG", "data:image/png;base64,iVBORw0KGgo=", false},
      {"unwritable data folder", dataUrl("picture"), true},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    Cycle cyc(d.ops());
    cyc.check(false);
    cyc.done(renderKey("2026-12-01", 1920, 1080), dataUrl("old"), "old link");
    const CycleState before = cyc.state();
    d.now += 86400;
    cyc.check(false);
    ASSERT_EQ(d.scripts.size(), 2u);

    fs::path blocker = d.tmp.path() / "not-a-folder";
    writeText(blocker, "");
    if (c.unwritable) {
      // A regular file where the folder should be: nothing can be made in it.
      d.folder = blocker / "Venrald Selvary";
    }
    cyc.done("2026-12-02|1920x1080", c.url, "new link");
    CycleState after = cyc.state();
    EXPECT_FALSE(after.rendering);
    EXPECT_EQ(after.lastKey, before.lastKey);
    EXPECT_EQ(after.lastFile, before.lastFile);
    EXPECT_EQ(after.lastLink, before.lastLink);
    EXPECT_EQ(d.wallpapers.size(), 1u);
    EXPECT_TRUE(fs::exists(before.lastFile));

    cyc.check(false);
    EXPECT_EQ(d.scripts.size(), 3u) << "the next tick draws again";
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
      {"split at the first line feed only", today + "\n/a\nb", today, "/a\nb"},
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
    EXPECT_EQ(d.scripts.size(), c.key == today ? 0u : 1u);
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
    fs::path victim = d.tmp.path() / c.relative;
    writeText(victim, "keep me");
    writeText(d.folder / "showing.txt", "2026-11-30|1920x1080\n" + victim.string());
    Cycle cyc(d.ops());
    cyc.restore();
    cyc.check(false);
    cyc.done(renderKey("2026-12-01", 1920, 1080), dataUrl("new"), "");
    ASSERT_EQ(cyc.state().lastFile, d.picture(kDay));
    EXPECT_EQ(fs::exists(victim), !c.deleted);
  }
}

TEST_F(CycleTest, FilesAreWrittenWithTheirModes) {
  mode_t old = umask(0);
  drawAndApply(false, "picture");
  umask(old);
  EXPECT_EQ(fs::status(desk.picture(kDay)).permissions(), fs::perms(0644));
  EXPECT_EQ(fs::status(desk.folder / "showing.txt").permissions(), fs::perms(0644));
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
      {0, "1970-01-01"},
  };
  for (const Case& c : cases) EXPECT_EQ(todayIST(c.utc), c.date) << c.utc;
}

TEST(RenderTexts, KeyAndScript) {
  EXPECT_EQ(renderKey("2026-12-01", 1920, 1080), "2026-12-01|1920x1080");
  EXPECT_EQ(renderKey("2026-12-01", 800, 60), "2026-12-01|800x60");
  EXPECT_EQ(runScript(1920, 1080, "2026-12-01"), R"(window.svRun(1920,1080,"2026-12-01"))");
  EXPECT_EQ(runScript(1, 2, "a\"b\\c\n"), R"(window.svRun(1,2,"a\"b\\c\x0a"))");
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

class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
    oldMask_ = umask(0);
  }
  void TearDown() override {
    umask(oldMask_);
    for (auto& [name, v] : saved_) {
      if (v) setenv(name.c_str(), v->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  TempDir tmp;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  mode_t oldMask_ = 0;
};

TEST_F(HomeTest, PicksTheDataLocationAndCreatesTheFolder) {
  struct Case {
    const char* what;
    const char* local;
    const char* xdg;
    const char* home;
    const char* expected;  // relative to the temporary directory
  };
  const Case cases[] = {
      {"LOCALAPPDATA first", "local", "xdg", "user", "local/Venrald Selvary"},
      {"trailing slash", "local/", nullptr, "user", "local/Venrald Selvary"},
      {"XDG_DATA_HOME", nullptr, "xdg/deep", "user", "xdg/deep/Venrald Selvary"},
      {"empty XDG_DATA_HOME", nullptr, "", "user", "user/.local/share/Venrald Selvary"},
      {"default", nullptr, nullptr, "user", "user/.local/share/Venrald Selvary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto set = [&](const char* name, const char* v) {
      if (!v) unsetenv(name);
      else setenv(name, *v ? (tmp.path() / v).c_str() : "", 1);
    };
    set("LOCALAPPDATA", c.local);
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    fs::path expected = tmp.path() / c.expected;
    EXPECT_EQ(home(), expected.string());
    ASSERT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(fs::status(expected).permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(expected.parent_path()).permissions(), fs::perms(0755));
  }
}

TEST_F(HomeTest, ReturnsThePathEvenWhenTheFolderCannotBeMade) {
  writeText(tmp.path() / "file", "");
  setenv("LOCALAPPDATA", (tmp.path() / "file").c_str(), 1);
  EXPECT_EQ(home(), (tmp.path() / "file" / "Venrald Selvary").string());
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

}  // namespace
